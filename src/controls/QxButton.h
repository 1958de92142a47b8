#pragma once
#include <QAbstractButton>
#include <cstdint>

// The command button of every window. Click is raised once per completed
// left click (press and release inside), per Space or access key, never while
// disabled or hidden; a double click counts once.
class qxButtons_H : public QAbstractButton {
    Q_OBJECT
public:
    explicit qxButtons_H(const QString &caption = QString(), QWidget *parent = nullptr);

    // Command mode 0 with Value false is the only mode the windows use.
    int Mode = 0;
    bool Value = false;
    int ButtonStyle = 2;
    int CaptionAlign = 2;  // 0 left, 1 right, 2 centre

    QString Caption() const { return text(); }
    void setCaption(const QString &c);

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 c);
    quint32 GradientColor() const { return gradientColor_; }
    void setGradientColor(quint32 c);
    int GradientMode() const { return gradientMode_; }
    void setGradientMode(int m);  // 0 flat, 1-2 horizontal, 3-4 vertical; 5 or more ignored
    int FontStyle() const { return fontStyle_; }
    void setFontStyle(int bits);  // 2 bold, 4 italic, 8 underline
    quint32 HoverBackColor() const { return hoverColor_; }
    void setHoverBackColor(quint32 c);
    int HoverColorLocks() const { return hoverLocks_; }
    void setHoverColorLocks(int locks);  // bit 0: the hover face does not follow BackColor

    bool isHovered() const { return hover_; }
    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    bool event(QEvent *e) override;

private:
    quint32 backColor_ = 12701121;
    quint32 gradientColor_ = 0xF2F6F2;  // (242, 246, 242)
    quint32 hoverColor_ = 8454143;
    int gradientMode_ = 0;
    int fontStyle_ = 0;
    int hoverLocks_ = 1;
    bool hover_ = false;
};
