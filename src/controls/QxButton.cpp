// Properties, persistence, input, hover and option groups of the button.
#include "controls/QxButton.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <iterator>

#include "controls/QxButtonColors.h"
#include "controls/VbColor.h"

namespace {
// Where the caption's access key is: searched from the end; "&&" shows one
// "&" and marks nothing. found is false when no "&" marks a key.
QString findAccessKey(const QString &s, bool &found)
{
    found = false;
    int i = int(s.size()) - 1;
    while (i >= 0) {
        if (s[i] == QLatin1Char('&')) {
            // Both characters of a "&&" pair are skipped. In "A&B&&C" the scan passes C, jumps
            // over the pair to B, then stops at the single "&" and returns "B".
            if (i > 0 && s[i - 1] == QLatin1Char('&')) {
                i -= 2;
                continue;
            }
            found = true;
            // A "&" at the very end counts as found but gives an empty key, which makes setCaption
            // clear the shortcut.
            return i + 1 < s.size() ? s.mid(i + 1, 1) : QString();
        }
        --i;
    }
    return {};
}

bool inRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace

qxButtons_H::qxButtons_H(const QString &caption, QWidget *parent)
    : QAbstractButton(parent), foreColor_(kSysButtonText), backColor_(kSysButtonFace),
      hoverForeColor_(kSysButtonText), hoverBackColor_(kSysButtonFace)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hoverTimer_.setInterval(50);
    connect(&hoverTimer_, &QTimer::timeout, this, &qxButtons_H::HoverTimerTick);
    // A click from code (click(), animateClick()) counts as a keyboard click;
    // its clicked is already out, so the handler raises only Click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A person's click has its own path to Click; without this test the clicked it raises
        // would run ClickHandler a second time.
        if (raisingClicked_)
            return;
        lastButton_ = 1;
        clickFromCode_ = true;
        ClickHandler();
        clickFromCode_ = false;
    });
    // A new instance: the caption given, centred, focus mark shown, the
    // button-face colours.
    drawingDelayed_ = true;
    takeContainer();
    setCaption(caption);
    RefreshCache(QStringLiteral("BackColor"));
    drawingDelayed_ = false;
}

qxButtons_H::~qxButtons_H()
{
    hoverTimer_.stop();
    // The group must never keep a button that no longer exists.
    if (mode_ == 2)
        OptionToggle(-1);
}

void qxButtons_H::takeContainer()
{
    // Runs again from ReadProperties, so the filter is taken off the old container first;
    // otherwise that one's palette changes would still reach this button.
    if (container_)
        container_->removeEventFilter(this);
    container_ = parentWidget();
    // The container's colour shows outside round and flat buttons.
    if (container_)
        container_->installEventFilter(this);
    if (container_)
        containerBackColor_ = vbValue(container_->palette().color(container_->backgroundRole()));
    else
        containerBackColor_ = vbTranslate(kSysButtonFace);
}

// ---------------------------------------------------------------- properties

void qxButtons_H::setButtonStyle(int style)
{
    if (!inRange(style, 0, 7))
        return;
    const int old = buttonStyle_;
    buttonStyle_ = style;
    // Shapes 0 to 3 get a new region at every style change, 4 to 6 only when style 5 is entered or
    // left, 7 and 8 never. An elliptic button going from style 0 to 2 keeps its region; from 2 to
    // 5 it does not.
    if (((old == 5 || style == 5) && buttonShape_ < 7) || buttonShape_ < 4)
        CreateButtonRegion();
    CalcLayout();
    // The derived face colours depend on the style as well as on the colours.
    RefreshCache(QStringLiteral("BackColor"));
    RedrawButton();
}

void qxButtons_H::setMode(int nMode)
{
    if (!inRange(nMode, 0, 2))
        return;
    const int old = mode_;
    // The group is left or joined only when the mode really crosses 2, so setting mode 2 twice
    // does not join twice.
    if (old == 2 && nMode < 2)
        OptionToggle(-1);
    if (nMode == 2 && old < 2)
        OptionToggle(1);
    // Command mode holds no value, so a pressed check box or option is cleared; going from 1 to 2
    // or back keeps the value.
    if (nMode == 0 && old > 0)
        setValue(false);
    mode_ = nMode;
    RedrawButton();
}

void qxButtons_H::setCaption(const QString &sCaption)
{
    bool found = false;
    const QString key = findAccessKey(sCaption, found);
    // Read before setText, because QAbstractButton replaces the shortcut with whatever the new
    // text marks, or with none.
    const QKeySequence kept = shortcut();
    setText(sCaption);
    if (found) {
        accessKey_ = key;
        // The key is combined with Alt in upper case: "&read" stores "r" in accessKey_ and answers
        // to Alt+R.
        setShortcut(key.isEmpty() ? QKeySequence() : QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key.toUpper()[0].unicode()))));
    } else {
        // A caption without a marked key keeps the key it had.
        setShortcut(kept);
    }
    CalcLayout();
    RedrawButton();
}

void qxButtons_H::setCaptionAlign(int nAlign)
{
    if (!inRange(nAlign, 0, 2))
        return;
    // A picture above or below the caption leaves it centred.
    if (!(nAlign == 2 || inRange(imageAlign_, 0, 3) || !hasPicture()))
        return;
    captionAlign_ = nAlign;
    CalcLayout();
    RedrawButton();
}

void qxButtons_H::setCaptionStyle(int nStyle)
{
    if (!inRange(nStyle, 0, 2))
        return;
    captionStyle_ = nStyle;
    // The style is kept even without a caption and takes effect when one is set.
    if (!text().isEmpty()) {
        CalcLayout();
        RedrawButton();
    }
}

void qxButtons_H::setCustomClick(int nOpt)
{
    if (!inRange(nOpt, 0, 8))
        return;
    customClick_ = nOpt;
}

void qxButtons_H::setButtonShape(int nShape)
{
    if (!inRange(nShape, 0, 8))
        return;
    if (nShape >= 7) {
        // A shape is cut from a bitmap, never from an icon.
        if (picture_.isNull() || pictureIsIcon_)
            return;
        // Shapes cut from the picture use the 48 pixel size (4). It has to be set before
        // buttonShape_ changes, as setPictureSize refuses shapes 7 and 8.
        if (PictureSize() != 4) {
            DelayDrawing(true);
            setPictureSize(4);
            // The flag is cleared directly: DelayDrawing(false) would redraw at once, still with
            // the old shape.
            drawingDelayed_ = false;
        }
    }
    buttonShape_ = nShape;
    captionAlign_ = 2;
    Rebuild();
    DelayDrawing(false);
}

void qxButtons_H::setPicture(const QImage &xPic, bool isIcon)
{
    picture_ = xPic;
    pictureIsIcon_ = isIcon && !xPic.isNull();
    // No size is set until the first picture arrives; from then on it is 16 unless setPictureSize
    // chose another.
    if (imgSize_ == 0)
        imgSize_ = 16;
    // The cached width and height decide hasPicture(), so they must be current before the layout
    // is worked out.
    RefreshCache(QStringLiteral("Picture"));
    if (buttonShape_ < 7) {
        bool rebuild = true;
        CalcLayout(rebuild);
        RedrawButton();
        return;
    }
    // A shape cut from the picture cannot outlive its bitmap; with none, or with an icon, the
    // button goes back to a rectangle.
    if (picture_.isNull() || pictureIsIcon_)
        setButtonShape(0);
    Rebuild();
}

void qxButtons_H::setImageAlign(int imgAlign)
{
    if (!inRange(imgAlign, 0, 5))
        return;
    imageAlign_ = imgAlign;
    // Centre is the one alignment setCaptionAlign accepts while a picture stands above or below
    // the caption, so this call is not refused.
    if (imgAlign >= 4)
        setCaptionAlign(2);
    CalcLayout();
    RedrawButton();
}

void qxButtons_H::setShowFocusRect(bool bShow)
{
    showFocusRect_ = bShow;
    // The bit is cleared even when the mark is switched on; AmbientChanged("DisplayAsDefault")
    // sets it again if the button has the focus.
    stateBits_ &= ~IsDefault;
    RedrawButton();
}

void qxButtons_H::setValue(bool bValue)
{
    if (bValue && mode_ == 0)
        return;
    value_ = bValue;
    // The group step follows the store of value_ and runs only for true; clearing an option button
    // does not involve the group.
    if (bValue && mode_ == 2)
        OptionToggle(0);
    RedrawButton();
}

int qxButtons_H::PictureSize() const
{
    const int s = imgSize_ == 0 ? 16 : imgSize_;
    // Inverse of setPictureSize: 16 gives 0, 24 gives 1, 48 gives 4. A size not yet set counts as
    // 16.
    return (s - 16) / 8;
}

void qxButtons_H::setPictureSize(int nSize)
{
    if (!inRange(nSize, 0, 4) || buttonShape_ >= 7)
        return;
    imgSize_ = 16 + 8 * nSize;
    bool rebuild = true;
    CalcLayout(rebuild);
    RedrawButton();
}

void qxButtons_H::setMousePointer(int nPointer)
{
    mousePointer_ = nPointer;
    // Pointer numbers: 0 default, 1 arrow, 2 cross, 3 I-beam, 5-9 and 15 sizing,
    // 10 up arrow, 11 hourglass, 12 no drop, 13 busy, 14 help, 99 MouseIcon.
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,  Qt::ArrowCursor,
        Qt::SizeAllCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor,   Qt::WaitCursor,    Qt::ForbiddenCursor, Qt::BusyCursor,   Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    switch (nPointer) {
    case 99:
        // With no MouseIcon loaded the present cursor stays, though the number 99 is already
        // stored.
        if (!mouseIcon_.isNull())
            setCursor(QCursor(QPixmap::fromImage(mouseIcon_)));
        break;
    case 0: unsetCursor(); break;
    default:
        // The table covers 1 to 15; number 4 shows the arrow, and a number outside the table falls
        // back to the inherited cursor.
        if (nPointer > 0 && nPointer < int(std::size(shapes)))
            setCursor(shapes[nPointer]);
        else
            unsetCursor();
        break;
    }
}

void qxButtons_H::setMouseIcon(const QImage &nIcon)
{
    mouseIcon_ = nIcon;
    // A null icon is stored but changes neither the pointer number nor the cursor on screen.
    if (nIcon.isNull())
        return;
    setMousePointer(99);
}

int qxButtons_H::FontStyle() const
{
    const QFont f = font();
    // Bold and underlined gives 2 + 8 = 10; bit 1 is not used.
    return 2 * int(f.bold()) + 4 * int(f.italic()) + 8 * int(f.underline());
}

void qxButtons_H::setFontStyle(int bits)
{
    // Starts from the present font so that family and size survive.
    QFont f = font();
    f.setBold(bits & 2);
    f.setItalic(bits & 4);
    f.setUnderline(bits & 8);
    setFont(f);  // the font change re-lays out and redraws
}

void qxButtons_H::setForeColor(quint32 nColor)
{
    if (nColor == foreColor_)
        return;
    // Stored before the hover setter runs: that setter takes a colour different from foreColor_ as
    // a choice of its own and would stop the hover colour from following.
    foreColor_ = nColor;
    if (hoverLocks_ == 0 || hoverLocks_ == 1)
        setHoverForeColor(nColor);
    // A new caption colour also ends a drawing delay; setBackColor leaves the delay as it is.
    drawingDelayed_ = false;
    RedrawButton();
}

void qxButtons_H::setBackColor(quint32 nColor)
{
    backColor_ = nColor;
    if (hoverLocks_ == 0 || hoverLocks_ == 2)
        setHoverBackColor(gradientMode_ > 0 ? gradientColor_ : nColor);
    // Needed even after the hover setter, which returns before refreshing when its colour is
    // unchanged.
    RefreshCache(QStringLiteral("BackColor"));
    RedrawButton();
}

void qxButtons_H::setGradientColor(quint32 nColor)
{
    // Written straight to the field, since setHoverBackColor could change the locks. The hover
    // face follows the gradient colour only while a gradient is on.
    if ((hoverLocks_ == 0 || hoverLocks_ == 2) && gradientMode_ > 0)
        hoverBackColor_ = nColor;
    gradientColor_ = nColor;
    RefreshCache(QStringLiteral("BackColor"));
    if (gradientMode_ != 0)
        RedrawButton();
}

void qxButtons_H::setGradientMode(int nOpt)
{
    if (!inRange(nOpt, 0, 4))
        return;
    gradientMode_ = nOpt;
    if (hoverLocks_ == 0 || hoverLocks_ == 2) {
        // The hover face follows the gradient colour when there is one, else the plain face
        // colour; the locks stay as they are.
        hoverBackColor_ = nOpt == 0 ? backColor_ : gradientColor_;
        RefreshCache(QStringLiteral("BackColor"));
    }
    RedrawButton();
}

void qxButtons_H::setResetDefaultColors(bool)
{
    // Only a designer resets the colours; a running button keeps them.
}

void qxButtons_H::setHoverColorLocks(int nLock)
{
    hoverLocks_ = nLock;
    // Returning to a following state brings the hover colours back in line at once, dropping any
    // set by hand. Nothing is redrawn here.
    if (nLock == 0 || nLock == 2)
        hoverBackColor_ = gradientMode_ != 0 ? gradientColor_ : backColor_;
    if (nLock == 0 || nLock == 1)
        hoverForeColor_ = foreColor_;
    RefreshCache(QStringLiteral("BackColor"));
}

void qxButtons_H::setHoverForeColor(quint32 nColor)
{
    if (nColor == hoverForeColor_)
        return;
    hoverForeColor_ = nColor;
    // A hover colour of its own ends the following for the caption alone: 0 (both follow) becomes
    // 2 (face only), and 1 becomes 3 (neither).
    if (nColor != foreColor_ && (hoverLocks_ == 0 || hoverLocks_ == 1))
        hoverLocks_ = hoverLocks_ == 0 ? 2 : 3;
}

void qxButtons_H::setHoverBackColor(quint32 nColor)
{
    if (nColor == hoverBackColor_)
        return;
    hoverBackColor_ = nColor;
    // The same for the face: 0 becomes 1 (caption only), 2 becomes 3.
    if (nColor != backColor_ && (hoverLocks_ == 0 || hoverLocks_ == 2))
        hoverLocks_ = hoverLocks_ == 0 ? 1 : 3;
    RefreshCache(QStringLiteral("BackColor"));
}

void qxButtons_H::Refresh()
{
    drawingDelayed_ = false;
    RedrawButton();
}

void qxButtons_H::DelayDrawing(bool bDelay)
{
    drawingDelayed_ = bDelay;
    if (!bDelay)
        Refresh();
}

void qxButtons_H::RefreshCache(const QString &what)
{
    if (what.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0) {
        // System-colour codes are translated here, so the derived colours go stale when the
        // palette changes; changeEvent refreshes them then.
        const controls::FaceColors f =
            controls::DeriveFaceColors(buttonStyle_, vbTranslate(backColor_), vbTranslate(hoverBackColor_));
        faceColor_ = f.Face;
        hoverColor_ = f.Hover;
        downColor_ = f.Down;
        valueColor_ = f.Value;
    } else if (what.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0) {
        if (picture_.isNull()) {
            imageHandle_ = QImage();
            // Zero sizes are what make hasPicture() false.
            imageWidth_ = imageHeight_ = 0;
        } else {
            imageType_ = pictureIsIcon_ ? 1 : 0;
            imageWidth_ = picture_.width();
            imageHeight_ = picture_.height();
        }
    }
    // "Font": the painter takes the widget's font at each redraw.
}

void qxButtons_H::Rebuild()
{
    // A new back buffer for the new size, black until drawn.
    const QSize s(qMax(1, width()), qMax(1, height()));
    // A buffer of the right size is kept with its content. The minimum of 1 by 1 keeps the image
    // valid for a button without width or height.
    if (buffer_.size() != s) {
        buffer_ = QImage(s, QImage::Format_RGB32);
        buffer_.fill(Qt::black);
    }
    // During a delay only the buffer follows the size; region, layout and drawing wait for a later
    // call.
    if (drawingDelayed_)
        return;
    CreateButtonRegion();
    CalcLayout();
    RedrawButton();
}

bool qxButtons_H::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == container_ && e->type() == QEvent::PaletteChange)
        AmbientChanged(QStringLiteral("BackColor"));
    // The container's event is only watched, never swallowed.
    return QAbstractButton::eventFilter(watched, e);
}

void qxButtons_H::AmbientChanged(const QString &name)
{
    if (name.compare(QLatin1String("DisplayAsDefault"), Qt::CaseInsensitive) == 0) {
        if (hasFocus() && showFocusRect_)
            stateBits_ |= IsDefault;
        else
            stateBits_ &= ~IsDefault;
        RedrawButton();
    } else if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0) {
        if (container_)
            containerBackColor_ = vbValue(container_->palette().color(container_->backgroundRole()));
        // Other shapes and styles need no redraw, but the colour is stored for them too, ready for
        // a later change of shape or style.
        if (buttonShape_ > 3 || buttonStyle_ == 5)
            RedrawButton();
    }
}

// ---------------------------------------------------------------- persistence

namespace {

QVariant lookup(const QVariantMap &store, const QString &key, const QVariant &dflt)
{
    // WriteProperties stores "capalign" while ReadProperties asks for "CapAlign", so a plain map
    // lookup would miss. If two keys differ only in case, the first in map order wins.
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return dflt;
}

quint32 colorOf(const QVariant &v)
{
    // Read through 64 bits because system-colour codes have the high bit set and do not fit a
    // signed int. A code saved as a negative number keeps its bits: -2147483630 becomes
    // 0x80000012.
    return quint32(v.toLongLong());
}

} // namespace

void qxButtons_H::ReadProperties(const QVariantMap &store)
{
    // Must come first: the container's colour is the default for cBack below.
    takeContainer();
    DelayDrawing(true);
    setText(lookup(store, QStringLiteral("Caption"), QString()).toString());
    // Most values go straight into the fields, so the setters' range checks, lock changes and
    // group steps do not run; stored numbers are taken as they are.
    captionAlign_ = lookup(store, QStringLiteral("CapAlign"), 2).toInt();
    buttonStyle_ = lookup(store, QStringLiteral("BackStyle"), 0).toInt();
    buttonShape_ = lookup(store, QStringLiteral("Shape"), 0).toInt();
    gradientMode_ = lookup(store, QStringLiteral("Gradient"), 0).toInt();
    gradientColor_ = colorOf(lookup(store, QStringLiteral("cGradient"), qint64(kSysButtonFace)));
    foreColor_ = colorOf(lookup(store, QStringLiteral("cFore"), qint64(kSysButtonText)));
    setFont(lookup(store, QStringLiteral("Font"), font()).value<QFont>());
    showFocusRect_ = lookup(store, QStringLiteral("Focus"), true).toBool();
    mode_ = lookup(store, QStringLiteral("Mode"), 0).toInt();
    value_ = lookup(store, QStringLiteral("Value"), false).toBool();
    customClick_ = lookup(store, QStringLiteral("CustomClick"), 0).toInt();
    const QVariant image = lookup(store, QStringLiteral("Image"), QVariant());
    picture_ = image.value<QImage>();
    pictureIsIcon_ = lookup(store, QStringLiteral("ImageIsIcon"), false).toBool();
    imgSize_ = lookup(store, QStringLiteral("ImgSize"), 16).toInt();
    imageAlign_ = lookup(store, QStringLiteral("ImgAlign"), 0).toInt();
    hoverForeColor_ = colorOf(lookup(store, QStringLiteral("cFHover"), qint64(kSysButtonText)));
    setEnabled(lookup(store, QStringLiteral("Enabled"), true).toBool());
    backColor_ = colorOf(lookup(store, QStringLiteral("cBack"), qint64(containerBackColor_)));
    // Read after cBack, whose value is its default; WriteProperties leaves cBHover out when the
    // two are equal.
    hoverBackColor_ = colorOf(lookup(store, QStringLiteral("cBHover"), qint64(backColor_)));
    hoverLocks_ = lookup(store, QStringLiteral("LockHover"), 0).toInt();
    captionStyle_ = lookup(store, QStringLiteral("CapStyle"), 0).toInt();
    // The icon goes before the pointer: setMouseIcon switches to 99, and the stored number then
    // has the last word. A stored 99 also needs the icon already in place.
    setMouseIcon(lookup(store, QStringLiteral("mIcon"), mouseIcon_).value<QImage>());
    setMousePointer(lookup(store, QStringLiteral("mPointer"), 0).toInt());

    RefreshCache(QStringLiteral("Picture"));
    RefreshCache(QStringLiteral("BackColor"));
    // Sets the same text again, this time through the search for the access key, which is not
    // stored by itself.
    setCaption(text());
    // mode_ was written without setMode, so the group has to be joined here.
    if (mode_ == 2)
        OptionToggle(1);
    // Lowered before Rebuild, which would otherwise stop after the buffer; this way region, layout
    // and drawing are done once, with every value loaded.
    drawingDelayed_ = false;
    Rebuild();
}

void qxButtons_H::WriteProperties(QVariantMap &store) const
{
    // A value equal to its default is not stored.
    auto put = [&store](const char *key, const QVariant &v, const QVariant &dflt) {
        // An invalid default means the value is always stored. cBack needs this, because its
        // default on reading is the colour of whatever container the button is in then.
        if (!dflt.isValid() || v != dflt)
            store.insert(QString::fromLatin1(key).toLower(), v);
    };
    put("Caption", text(), QString());
    put("CapAlign", captionAlign_, 2);
    put("BackStyle", buttonStyle_, 0);
    put("Shape", buttonShape_, 0);
    put("Font", font(), QVariant());
    put("cFore", qint64(foreColor_), qint64(kSysButtonText));
    put("cFHover", qint64(hoverForeColor_), qint64(kSysButtonText));
    put("cBHover", qint64(hoverBackColor_), qint64(backColor_));
    put("Focus", showFocusRect_, true);
    put("LockHover", hoverLocks_, 0);
    put("cGradient", qint64(gradientColor_), qint64(kSysButtonFace));
    put("Gradient", gradientMode_, 0);
    put("CapStyle", captionStyle_, 0);
    put("Mode", mode_, QVariant());
    put("Value", value_, QVariant());
    put("CustomClick", customClick_, 0);
    put("ImgAlign", imageAlign_, 0);
    if (!picture_.isNull()) {
        store.insert(QStringLiteral("image"), picture_);
        if (pictureIsIcon_)
            store.insert(QStringLiteral("imageisicon"), true);
    }
    put("ImgSize", imgSize_, 16);
    put("Enabled", isEnabled(), true);
    put("cBack", qint64(backColor_), QVariant());
    put("mPointer", mousePointer_, 0);
    if (!mouseIcon_.isNull())
        store.insert(QStringLiteral("micon"), mouseIcon_);
}

void qxButtons_H::changeEvent(QEvent *e)
{
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        if (buttonStyle_ == 3 && mode_ == 0 && buttonShape_ < 4) {
            // Its trimmed corners come and go with the enabled state; drawn
            // once, unless a batch of changes is still under way.
            const bool batch = drawingDelayed_;
            DelayDrawing(true);
            CreateButtonRegion();
            CalcLayout();
            DelayDrawing(batch);
        } else {
            RedrawButton();
        }
    } else if (e->type() == QEvent::PaletteChange) {
        // System colours are read from the palette.
        RefreshCache(QStringLiteral("BackColor"));
        RedrawButton();
    } else if (e->type() == QEvent::FontChange) {
        RefreshCache(QStringLiteral("Font"));
        CalcLayout();
        RedrawButton();
    }
}

void qxButtons_H::resizeEvent(QResizeEvent *)
{
    // The back buffer has to match the widget's size before anything is drawn into it.
    Rebuild();
}

bool qxButtons_H::hitButton(const QPoint &pos) const
{
    // An empty region means the whole rectangle; otherwise the corners outside the shape do not
    // take clicks.
    return rect().contains(pos) && (windowRegion_.isEmpty() || windowRegion_.contains(pos));
}

QSize qxButtons_H::sizeHint() const
{
    const QFontMetrics fm(font());
    QString t = text();
    // "||" breaks the line in a caption, so it is measured as a line break. A text of 60 by 16
    // pixels gives a hint of 84 by 28; the picture is not counted.
    t.replace(QLatin1String("||"), QLatin1String("\n"));
    const QRect r = fm.boundingRect(QRect(0, 0, 400, 400), Qt::TextShowMnemonic, t);
    return QSize(r.width() + 24, r.height() + 12);
}
