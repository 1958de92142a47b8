#pragma once
#include <QTabBar>
#include <QTabWidget>
#include <array>

// A tab strip whose tab n (counted from 1) is painted with TabColor[n].
// Colours are 24-bit values with red in the low byte.
class ColorTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ColorTabBar(QWidget *parent = nullptr);

    std::array<quint32, 16> TabColor{};
    quint32 TabTextColor = 0;          // captions
    quint32 TabBandColor = 0xC0C0C0;   // band behind the tabs
    quint32 TabBodyColor = 0xFFFFFF;   // body of the strip (the pages)

    // Colour of the tab at 0-based index i.
    quint32 colorOfTab(int i) const;

protected:
    void paintEvent(QPaintEvent *) override;
    QSize tabSizeHint(int index) const override;
};

// A tab widget drawn with a ColorTabBar (the owner-drawn tab strip).
class ColorTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit ColorTabWidget(QWidget *parent = nullptr);
    ColorTabBar *colorTabBar() const { return bar_; }
    // Applies the band and body colours after they were changed.
    void refreshColors();

private:
    ColorTabBar *bar_;
};
