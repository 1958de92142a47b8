// The button's properties: values of a new instance, ranges, the hover
// colours that follow, the access key, drawing delays and persistence.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "controls/QxButton.h"
#include "controls/VbColor.h"

namespace {

struct Props : ::testing::Test {
    QWidget host;
    qxButtons_H *b = nullptr;
    void SetUp() override
    {
        host.resize(200, 100);
        b = new qxButtons_H(QStringLiteral("Prova"), &host);
        b->setGeometry(10, 10, 80, 24);
    }
};

TEST_F(Props, ANewInstance)
{
    EXPECT_EQ(b->ButtonStyle(), 0);
    EXPECT_EQ(b->Mode(), 0);
    EXPECT_EQ(b->Caption(), QStringLiteral("Prova"));
    EXPECT_EQ(b->CaptionAlign(), 2);
    EXPECT_EQ(b->CaptionStyle(), 0);
    EXPECT_EQ(b->CustomClick(), 0);
    EXPECT_EQ(b->ButtonShape(), 0);
    EXPECT_TRUE(b->Picture().isNull());
    EXPECT_EQ(b->ImageAlign(), 0);
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(b->ShowFocusRect());
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->ImgSize(), 0);
    EXPECT_EQ(b->PictureSize(), 0);  // an ImgSize of 0 reads as 16 pixels
    EXPECT_EQ(b->MousePointer(), 0);
    EXPECT_EQ(b->FontStyle(), 0);
    EXPECT_EQ(b->ForeColor(), kSysButtonText);
    EXPECT_EQ(b->BackColor(), kSysButtonFace);
    EXPECT_EQ(b->GradientColor(), 0u);
    EXPECT_EQ(b->GradientMode(), 0);
    EXPECT_FALSE(b->ResetDefaultColors());
    EXPECT_EQ(b->HoverColorLocks(), 0);
    EXPECT_EQ(b->HoverForeColor(), kSysButtonText);
    EXPECT_EQ(b->HoverBackColor(), kSysButtonFace);
    // The face colour is the system's button face, turned into RGB.
    EXPECT_EQ(b->FaceColor(), vbTranslate(kSysButtonFace));
}

TEST_F(Props, OutOfRangeValuesLeaveThePropertyAsItWas)
{
    struct Case {
        const char *name;
        std::function<void(int)> set;
        std::function<int()> get;
        int bad;
    };
    const Case cases[] = {
        {"ButtonStyle", [&](int v) { b->setButtonStyle(v); }, [&] { return b->ButtonStyle(); }, 8},
        {"Mode", [&](int v) { b->setMode(v); }, [&] { return b->Mode(); }, 3},
        {"CaptionAlign", [&](int v) { b->setCaptionAlign(v); }, [&] { return b->CaptionAlign(); }, 3},
        {"CaptionStyle", [&](int v) { b->setCaptionStyle(v); }, [&] { return b->CaptionStyle(); }, 3},
        {"CustomClick", [&](int v) { b->setCustomClick(v); }, [&] { return b->CustomClick(); }, 9},
        {"ButtonShape", [&](int v) { b->setButtonShape(v); }, [&] { return b->ButtonShape(); }, 9},
        {"ImageAlign", [&](int v) { b->setImageAlign(v); }, [&] { return b->ImageAlign(); }, 6},
        {"PictureSize", [&](int v) { b->setPictureSize(v); }, [&] { return b->PictureSize(); }, 5},
        {"GradientMode", [&](int v) { b->setGradientMode(v); }, [&] { return b->GradientMode(); }, 5},
    };
    for (const auto &c : cases) {
        const int before = c.get();
        c.set(c.bad);
        EXPECT_EQ(c.get(), before) << c.name << " " << c.bad;
        c.set(-1);
        EXPECT_EQ(c.get(), before) << c.name << " -1";
        c.set(1);  // the first value above the default is taken
        EXPECT_EQ(c.get(), 1) << c.name;
    }
}

TEST_F(Props, ValueTrueIsRefusedOnACommandButton)
{
    b->setValue(true);
    EXPECT_FALSE(b->Value());
    b->setMode(1);
    b->setValue(true);
    EXPECT_TRUE(b->Value());
    b->setValue(false);
    EXPECT_FALSE(b->Value());
    // Back to command mode switches it off.
    b->setValue(true);
    b->setMode(0);
    EXPECT_FALSE(b->Value());
}

TEST_F(Props, ShapesAndPictures)
{
    // A custom shape needs a bitmap picture.
    b->setButtonShape(7);
    EXPECT_EQ(b->ButtonShape(), 0);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    b->setPicture(icon, true);
    b->setButtonShape(7);
    EXPECT_EQ(b->ButtonShape(), 0);
    EXPECT_EQ(b->ImgSize(), 16);

    // Any accepted shape centres the caption.
    b->setCaptionAlign(0);
    b->setButtonShape(4);
    EXPECT_EQ(b->ButtonShape(), 4);
    EXPECT_EQ(b->CaptionAlign(), 2);

    // A picture above the caption keeps it centred.
    b->setButtonShape(0);
    b->setImageAlign(4);
    b->setCaptionAlign(0);
    EXPECT_EQ(b->CaptionAlign(), 2);

    // A bitmap allows a custom shape, which takes the fitted size; then an
    // icon turns the button back into a rectangle.
    QImage bmp(32, 32, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    b->setPicture(bmp);
    b->setButtonShape(8);
    EXPECT_EQ(b->ButtonShape(), 8);
    EXPECT_EQ(b->PictureSize(), 4);
    b->setPictureSize(1);  // refused for shaped buttons
    EXPECT_EQ(b->PictureSize(), 4);
    b->setPicture(icon, true);
    EXPECT_EQ(b->ButtonShape(), 0);
}

TEST_F(Props, HoverColoursFollowByTheirLocks)
{
    // Lock 0: the hover face follows the back colour.
    b->setBackColor(vbRgb(1, 2, 3));
    EXPECT_EQ(b->HoverBackColor(), vbRgb(1, 2, 3));
    // A hover caption colour of its own locks the caption (0 -> 2) ...
    b->setHoverForeColor(vbRgb(9, 9, 9));
    EXPECT_EQ(b->HoverColorLocks(), 2);
    // ... so a later caption colour leaves it alone.
    b->setForeColor(vbRgb(7, 7, 7));
    EXPECT_EQ(b->HoverForeColor(), vbRgb(9, 9, 9));
    // A hover face of its own locks the face too (2 -> 3).
    b->setHoverBackColor(vbRgb(4, 4, 4));
    EXPECT_EQ(b->HoverColorLocks(), 3);
    b->setBackColor(vbRgb(5, 5, 5));
    EXPECT_EQ(b->HoverBackColor(), vbRgb(4, 4, 4));

    // Lock 0 with a gradient: the gradient colour is the hover face, and the
    // back colour leaves it there.
    b->setHoverColorLocks(0);
    EXPECT_EQ(b->HoverForeColor(), vbRgb(7, 7, 7));
    b->setGradientMode(3);
    b->setGradientColor(vbRgb(100, 110, 120));
    EXPECT_EQ(b->HoverBackColor(), vbRgb(100, 110, 120));
    b->setBackColor(vbRgb(50, 50, 50));
    EXPECT_EQ(b->HoverBackColor(), vbRgb(100, 110, 120));
    EXPECT_EQ(b->HoverColorLocks(), 0);
}

TEST_F(Props, SettingTheSameForeColorDoesNothing)
{
    b->setForeColor(vbRgb(1, 1, 1));
    host.show();
    ASSERT_GT(b->redrawCount(), 0);
    const int before = b->redrawCount();
    b->setForeColor(vbRgb(1, 1, 1));
    EXPECT_EQ(b->redrawCount(), before);
}

TEST_F(Props, AccessKeyFromTheCaption)
{
    struct Case {
        QString caption;
        QString key;
    };
    b->setCaption(QStringLiteral("&Leggi"));
    EXPECT_EQ(b->AccessKey(), QStringLiteral("L"));
    const Case cases[] = {
        {QStringLiteral("Salva && chiudi"), QStringLiteral("L")},  // a doubled pair keeps the earlier key
        {QStringLiteral("&Apri"), QStringLiteral("A")},
        {QStringLiteral("Fine&"), QString()},  // a single "&" at the end: no key
        {QStringLiteral("&Uno e &Due"), QStringLiteral("D")},  // searched from the end
        {QStringLiteral("A&&B&C"), QStringLiteral("C")},
    };
    for (const auto &c : cases) {
        b->setCaption(c.caption);
        EXPECT_EQ(b->AccessKey(), c.key) << c.caption.toStdString();
        EXPECT_EQ(b->Caption(), c.caption);
    }
    b->setCaption(QStringLiteral("Riga||due"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Riga||due"));  // stored unchanged
}

TEST_F(Props, DelayedDrawingDrawsOnceAtTheEnd)
{
    host.show();
    const int before = b->redrawCount();
    b->DelayDrawing(true);
    b->setBackColor(vbRgb(200, 0, 0));
    b->setButtonStyle(3);
    b->setCaption(QStringLiteral("Altro"));
    EXPECT_EQ(b->redrawCount(), before);
    b->Refresh();
    EXPECT_EQ(b->redrawCount(), before + 1);
    EXPECT_EQ(b->backBuffer().pixelColor(6, 12), QColor(200, 0, 0));
}

TEST_F(Props, SavedAndReadBack)
{
    b->setButtonStyle(5);
    b->setCaptionAlign(0);
    b->setBackColor(vbRgb(10, 20, 30));
    b->setGradientMode(2);
    b->setFontStyle(2 + 8);
    b->setMode(1);
    b->setValue(true);
    QVariantMap store;
    b->WriteProperties(store);
    for (auto it = store.cbegin(); it != store.cend(); ++it)
        EXPECT_EQ(it.key(), it.key().toLower());
    EXPECT_FALSE(store.contains(QStringLiteral("shape")));  // equal to its default

    qxButtons_H other(QString(), &host);
    // Keys are read without regard to case.
    store.insert(QStringLiteral("CapStyle"), 2);
    other.ReadProperties(store);
    EXPECT_EQ(other.ButtonStyle(), 5);
    EXPECT_EQ(other.CaptionAlign(), 0);
    EXPECT_EQ(other.BackColor(), vbRgb(10, 20, 30));
    EXPECT_EQ(other.GradientMode(), 2);
    EXPECT_EQ(other.FontStyle(), 10);
    EXPECT_EQ(other.Mode(), 1);
    EXPECT_TRUE(other.Value());
    EXPECT_EQ(other.CaptionStyle(), 2);
    EXPECT_EQ(other.Caption(), QStringLiteral("Prova"));
    EXPECT_FALSE(other.DrawingDelayed());

    // Missing keys read as their read defaults.
    qxButtons_H empty(QString(), &host);
    empty.ReadProperties({});
    EXPECT_EQ(empty.ImgSize(), 16);
    EXPECT_EQ(empty.BackColor(), empty.ContainerBackColor());
    EXPECT_EQ(empty.HoverBackColor(), empty.BackColor());
    EXPECT_EQ(empty.GradientColor(), kSysButtonFace);
}

} // namespace

namespace {

TEST_F(Props, MousePointerAndIcon)
{
    b->setMousePointer(11);
    EXPECT_EQ(b->MousePointer(), 11);
    EXPECT_EQ(b->cursor().shape(), Qt::WaitCursor);
    b->setMouseIcon(QImage());  // none: the pointer stays
    EXPECT_EQ(b->MousePointer(), 11);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    b->setMouseIcon(icon);
    EXPECT_EQ(b->MousePointer(), 99);
    EXPECT_EQ(b->cursor().shape(), Qt::BitmapCursor);
}

} // namespace
