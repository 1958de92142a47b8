#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariantMap>
#include <array>
#include <cstdint>
#include <functional>

class QPainter;
class QxButtonPainter;

// The owner-drawn button of every window: eight visual styles, nine shapes,
// a picture, caption effects, gradient and hover colours; a command button,
// check box or option button. It draws itself into a back buffer that reaches
// the screen in one copy. Colours are 24-bit values with red in the low byte
// or system-colour codes (high bit set). Out-of-range settings are ignored.
// A new button is style 0 in the system's button face; the windows' builders
// choose style 2. The default-button look is shown while it has the focus.
//
// Click is raised once per completed left click (press and release inside),
// per Space or access key, never while disabled or hidden; a double click
// counts once. QAbstractButton::clicked comes with it, once, for a person's
// click and for click() from code alike.
class qxButtons_H : public QAbstractButton {
    Q_OBJECT
public:
    explicit qxButtons_H(const QString &caption = QString(), QWidget *parent = nullptr);
    ~qxButtons_H() override;

    // Bits of StateBits.
    enum : int { IsDefault = 1, IsDown = 2, IsOver = 4, IsMoved = 0x400 };

    // --- properties, in the order of the control's interface
    int ButtonStyle() const { return buttonStyle_; }
    void setButtonStyle(int style);  // 0..7
    int Mode() const { return mode_; }
    void setMode(int nMode);  // 0 command, 1 check box, 2 option button
    QString Caption() const { return text(); }
    void setCaption(const QString &sCaption);  // "||" breaks the line, "&" the access key
    QString AccessKey() const { return accessKey_; }
    int CaptionAlign() const { return captionAlign_; }
    void setCaptionAlign(int nAlign);  // 0 left, 1 right, 2 centre
    int CaptionStyle() const { return captionStyle_; }
    void setCaptionStyle(int nStyle);  // 0 flat, 1 embossed, 2 engraved
    int CustomClick() const { return customClick_; }
    void setCustomClick(int nOpt);  // 0..8
    int ButtonShape() const { return buttonShape_; }
    void setButtonShape(int nShape);  // 0 rectangle, 1..3 slanted, 4..6 elliptic, 7..8 from the picture
    const QImage &Picture() const { return picture_; }
    void setPicture(const QImage &xPic, bool isIcon = false);
    int ImageAlign() const { return imageAlign_; }
    void setImageAlign(int imgAlign);  // 0..5
    bool Enabled() const { return isEnabled(); }  // set with setEnabled()
    bool ShowFocusRect() const { return showFocusRect_; }
    void setShowFocusRect(bool bShow);
    bool Value() const { return value_; }
    void setValue(bool bValue);  // true is refused in command mode
    int PictureSize() const;
    void setPictureSize(int nSize);  // 0..4: 16, 24, 32, 40 (stretched), 48 (fitted) pixels
    int ImgSize() const { return imgSize_; }
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int nPointer);
    const QImage &MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QImage &nIcon);
    int FontStyle() const;
    void setFontStyle(int bits);  // 2 bold, 4 italic, 8 underline
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 nColor);
    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 nColor);
    quint32 GradientColor() const { return gradientColor_; }
    void setGradientColor(quint32 nColor);
    int GradientMode() const { return gradientMode_; }
    void setGradientMode(int nOpt);  // 0 flat, 1-2 horizontal, 3-4 vertical
    bool ResetDefaultColors() const { return false; }
    void setResetDefaultColors(bool nDefault);  // a designer's command: does nothing at run time
    int HoverColorLocks() const { return hoverLocks_; }
    void setHoverColorLocks(int nLock);  // 0 both follow, 1 the caption only, 2 the face only, 3 neither
    quint32 HoverForeColor() const { return hoverForeColor_; }
    void setHoverForeColor(quint32 nColor);
    quint32 HoverBackColor() const { return hoverBackColor_; }
    void setHoverBackColor(quint32 nColor);
    void Refresh();
    void DelayDrawing(bool bDelay);

    // --- persistence: keys compared without regard to case, stored in lower case
    void ReadProperties(const QVariantMap &store);
    void WriteProperties(QVariantMap &store) const;

    // --- run-time state, for the windows and for tests
    int StateBits() const { return stateBits_; }
    bool HeldDown() const { return heldDown_; }
    bool HoverTimerOn() const { return hoverTimerOn_; }
    int LastButton() const { return lastButton_; }
    bool DrawingDelayed() const { return drawingDelayed_; }
    bool isHovered() const { return hoverTimerOn_; }
    bool isPressed() const { return (stateBits_ & IsDown) && (stateBits_ & IsOver); }
    quint32 FaceColor() const { return faceColor_; }
    quint32 DownColor() const { return downColor_; }
    quint32 HoverColor() const { return hoverColor_; }
    quint32 ValueColor() const { return valueColor_; }
    int FaceLeft() const { return faceLeft_; }
    int FaceRight() const { return faceRight_; }
    const QRegion &FaceRegion() const { return faceRegion_; }
    const QRegion &InnerRegion() const { return innerRegion_; }
    QRect CaptionRect() const { return captionRect_; }
    QRect ImageRect() const { return imageRect_; }
    quint32 ContainerBackColor() const { return containerBackColor_; }
    int redrawCount() const { return redraws_; }

    // The 50 ms hover poll and its step; tests call the step themselves.
    QTimer *hoverTimer() { return &hoverTimer_; }
    void HoverTimerTick();
    // Whether the mouse cursor is over this button (the default asks which
    // widget lies under the cursor, so a window on top counts as leaving).
    void setCursorProbe(std::function<bool()> probe) { cursorProbe_ = std::move(probe); }
    // The container's colour changed (or another ambient value).
    void AmbientChanged(const QString &name);

    // What the button shows: the back buffer with the outline of its shape.
    QImage snapshot() const;
    const QImage &backBuffer() const { return buffer_; }

    // Members of the option group of a container, in the order they joined.
    static QList<qxButtons_H *> OptionGroup(const QWidget *container);

    QSize sizeHint() const override;

signals:
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseOnButton(bool onButton);
    void Click();
    void DoubleClick(int button);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void changeEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    bool event(QEvent *e) override;
    bool hitButton(const QPoint &pos) const override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    friend class QxButtonPainter;

    // input (QxButton.cpp)
    void MouseDownHandler(int button, int shift, float x, float y);
    void MouseUpHandler(int button, int shift, float x, float y);
    void MouseMoveHandler(int button, int shift, float x, float y);
    void ClickHandler();
    void DblClickHandler(int button, float x, float y);
    void GotFocusHandler();
    void AccessKeyPress(int keyAscii);
    bool OptionToggle(int op);
    bool cursorOver() const;

    // properties helpers (QxButton.cpp)
    void RefreshCache(const QString &what);
    void Rebuild();  // what a resize runs
    void takeContainer();

    // layout, shapes, pictures (QxButtonShapes.cpp)
    void CalcLayout(bool &rebuildPicture);
    void CalcLayout() { bool f = false; CalcLayout(f); }
    void CreateButtonRegion();
    void ScaleToFit(int boxW, int boxH, int &w, int &h) const;
    void PrepareImage(int w, int h, QRegion *region);
    void BlitTransparent(QPainter &p, const QRect &dest, int width, int height);
    void DrawPicture(QPainter &p, QRect rect);
    bool hasPicture() const { return imageWidth_ + imageHeight_ > 0; }

    // drawing (QxButtonPainters.cpp)
    void RedrawButton();
    bool CustomClickMove();

    // properties
    int buttonStyle_ = 0;
    int mode_ = 0;
    QString accessKey_;
    int captionAlign_ = 2;
    int captionStyle_ = 0;
    int customClick_ = 0;
    int buttonShape_ = 0;
    QImage picture_;
    bool pictureIsIcon_ = false;
    int imageAlign_ = 0;
    bool showFocusRect_ = true;
    bool value_ = false;
    int imgSize_ = 0;
    int mousePointer_ = 0;
    QImage mouseIcon_;
    quint32 foreColor_;
    quint32 backColor_;
    quint32 gradientColor_ = 0;
    int gradientMode_ = 0;
    int hoverLocks_ = 0;
    quint32 hoverForeColor_;
    quint32 hoverBackColor_;

    // run-time state
    int stateBits_ = 0;
    bool heldDown_ = false;
    bool hoverTimerOn_ = false;
    int lastButton_ = 0;
    bool drawingDelayed_ = false;
    bool afterDoubleClick_ = false;
    bool pressInside_ = false;
    bool clickFromCode_ = false;   // click() has raised clicked already
    bool raisingClicked_ = false;  // a person's click raising clicked
    QPointer<QWidget> container_;
    quint32 containerBackColor_ = 0;
    QTimer hoverTimer_;
    std::function<bool()> cursorProbe_;
    int redraws_ = 0;

    // layout and shape
    QRect captionRect_;
    QRect imageRect_;
    int faceLeft_ = 0;
    int faceRight_ = 0;
    QRegion faceRegion_;
    QRegion innerRegion_;
    QRegion windowRegion_;
    QImage imageHandle_;
    int imageDrawWidth_ = 0;
    int imageDrawHeight_ = 0;
    int imageType_ = 0;
    int imageWidth_ = 0;
    int imageHeight_ = 0;

    // derived colours
    quint32 faceColor_ = 0;
    quint32 downColor_ = 0;
    quint32 hoverColor_ = 0;
    quint32 valueColor_ = 0;

    // back buffer and what the last redraw left for the screen
    QImage buffer_;
    QRegion bufferClip_;  // the clip the shapes left in the buffer
    bool bufferClipOn_ = false;
    QRegion outline_;
    quint32 outlineColor_ = 0;
    bool outlineOn_ = false;
    // The pen the buffer holds between drawings: the edge routine closes its
    // outer ring with whatever pen the last drawing left.
    int penColor_ = 0;
    int penStyle_ = 0;
};
