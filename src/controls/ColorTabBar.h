#pragma once
#include <QTabBar>
#include <QTabWidget>
#include <array>

// A tab strip whose tab n (counted from 1) is painted with TabColor[n]; an
// entry never written is black. Colours are 24-bit values with red in the
// low byte. A band or body colour of 0 takes the parent's background colour
// at the first repaint and keeps it.
class ColorTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit ColorTabBar(QWidget *parent = nullptr);

    std::array<quint32, 16> TabColor{};
    quint32 TabTextColor = 0;  // captions
    quint32 TabBandColor = 0;  // band behind the tabs
    quint32 TabBodyColor = 0;  // body of the strip (the pages)

    // Colour of the tab at 0-based index i; a tab past the table's end is
    // drawn as a tab never coloured.
    quint32 colorOfTab(int i) const;
    // Caption of tab n (counted from 1), as the strip holds it (up to 254
    // characters); empty for a tab that does not exist.
    QString GetTabCaption(int n) const;
    // Where tab i's icon goes: 6 pixels in for the current tab, 2 for the others.
    QRect iconRect(int i) const;
    // Resolves a band or body colour of 0 to the parent's background.
    void resolveColors();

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
