// The maker's button and text box, the picture box, the form-skin object, the
// main window icons and the single-instance check, offscreen.
#include "eventually.h"
#include "formskin.h"
#include "hvbutton.h"
#include "hvtextbox.h"
#include "icons.h"
#include "picturebox.h"
#include "singleinstance.h"
#include "vbcolor.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <sys/stat.h>
#include <unistd.h>

// A caption spaced out for its button names the same icon as the plain one,
// not the stand-in for an unknown caption.
TEST(MainWindowIconTest, BlanksInTheCaptionDoNotCount)
{
    const QImage unknown = MainWindowPixmap(QStringLiteral("没有这个图标"), 16).toImage();
    for (const char *spaced : {"关 闭", "退 出", " 保存报告 "}) {
        QString plain = QString::fromUtf8(spaced);
        plain.remove(QLatin1Char(' '));
        const QImage a = MainWindowPixmap(QString::fromUtf8(spaced), 16).toImage();
        EXPECT_EQ(a, MainWindowPixmap(plain, 16).toImage()) << spaced;
        EXPECT_NE(a, unknown) << spaced;
    }
}

TEST(HvButtonTest, ClickEnterAccessKeyAndDisabled)
{
    QWidget window;
    auto *b = new HvButton(&window);
    b->SetCaption(QStringLiteral("关 闭"));
    b->SetKeys(QStringLiteral("s"));
    b->SetTipText(QStringLiteral("保存(S)"));
    window.show();
    QSignalSpy clicks(b, &HvButton::Click);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    // The animated click ends on a timer.
    EXPECT_EVENTUALLY_EQ(clicks.count(), 2);
    EXPECT_EQ(b->Keys(), QStringLiteral("s"));
    EXPECT_EQ(b->shortcut(), QKeySequence(QStringLiteral("Alt+S")));
    EXPECT_EQ(b->TipText(), QStringLiteral("保存(S)"));
    b->SetEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(b->Enabled());
}

TEST(HvButtonTest, PaintsTheColoursOfItsState)
{
    HvButton b;
    b.resize(90, 35);
    b.setColortnormal(0x0000FF);   // red
    b.setColorpnormal(0x0000FF);
    b.setBordercolor(0xFF0000);    // blue
    b.setBorderstyleout(1);
    QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixel(45, 17), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 17), qRgb(0, 0, 255));
    b.setBorderstyleout(0);
    img = b.grab().toImage();
    EXPECT_EQ(img.pixel(0, 17), qRgb(255, 0, 0));
    b.setDown(true);
    b.setColortdown(0x00FF00);
    b.setColorpdown(0x00FF00);
    b.setBorderstyledown(0);
    img = b.grab().toImage();
    EXPECT_EQ(img.pixel(10, 17), qRgb(0, 255, 0));
}

TEST(HvTextBoxTest, KeyCodesAndEnter)
{
    HvTextBox box;
    box.show();
    QList<int> codes;
    QObject::connect(&box, &HvTextBox::KeyPress, [&](int k) { codes.append(k); });
    QTest::keyClicks(&box, QStringLiteral("a'"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(codes, (QList<int>{'a', '\'', 13, 13, 8}));
    EXPECT_EQ(box.Text(), QStringLiteral("a"));   // Enter types nothing
    box.SetPasswordChar(QStringLiteral("*"));
    EXPECT_EQ(box.echoMode(), QLineEdit::Password);
    box.SetPasswordChar(QString());
    EXPECT_EQ(box.echoMode(), QLineEdit::Normal);
}

TEST(PictureBoxTest, LinesBackColourAndResize)
{
    PictureBox box;
    box.resize(50, 20);
    box.SetBackColor(0xFFFFFF);
    box.Line(0, 5, 50, 5, 0x0000FF);
    EXPECT_EQ(box.Image().pixel(0, 5), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(49, 5), qRgb(255, 0, 0));
    // The end point itself is not drawn.
    box.Line(10, 0, 10, 3, 0xFF0000);
    EXPECT_EQ(box.Image().pixel(10, 2), qRgb(0, 0, 255));
    EXPECT_EQ(box.Image().pixel(10, 3), qRgb(255, 255, 255));

    int redraws = 0;
    box.SetRedrawHandler([&](PictureBox *b) {
        ++redraws;
        b->Line(0, b->ScaleHeight() - 1, b->ScaleWidth(), b->ScaleHeight() - 1, 0x00FF00);
    });
    box.show();
    box.resize(80, 30);
    EXPECT_EVENTUALLY_TRUE(redraws >= 1);
    EXPECT_EQ(box.ScaleWidth(), 80);
    EXPECT_EQ(box.Image().pixel(79, 29), qRgb(0, 255, 0));
    EXPECT_EQ(box.Image().pixel(0, 5), qRgb(255, 0, 0));        // kept
    EXPECT_EQ(box.Image().pixel(70, 5), qRgb(255, 255, 255));   // new area
    // What is painted is the persistent image.
    EXPECT_EQ(box.grab().toImage().pixel(79, 29), qRgb(0, 255, 0));
    // Setting the back colour erases the drawing.
    box.SetBackColor(0x80000018);
    EXPECT_EQ(box.Image().pixel(0, 5), qRgb(0xFF, 0xFF, 0xE1));
}

// Level and upright lines either way round, partly or wholly off the box:
// every point from the start towards the end, the end itself excluded.
TEST(PictureBoxTest, LevelAndUprightLinesClipAndSkipTheEndPoint)
{
    struct Case {
        int x1, y1, x2, y2;
        QList<QPoint> drawn;
    };
    const Case cases[] = {
        {7, 4, 3, 4, {{7, 4}, {6, 4}, {5, 4}, {4, 4}}},
        {-3, 1, 2, 1, {{0, 1}, {1, 1}}},
        {9, 2, 12, 2, {{9, 2}}},
        {2, 7, 2, -4, {{2, 5}, {2, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {4, -2, 4, 1, {{4, 0}}},
        {12, 3, 20, 3, {}},
        {3, 6, 3, 9, {}},
        {5, 5, 5, 5, {}},
    };
    for (const Case &c : cases) {
        PictureBox box;
        box.resize(10, 6);
        box.SetBackColor(0xFFFFFF);
        box.Line(c.x1, c.y1, c.x2, c.y2, 0x000000);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(box.Image().pixel(x, y), c.drawn.contains(QPoint(x, y)) ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                    << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " at " << x << "," << y;
    }
}

TEST(FormSkinTest, KeepsValuesAndAttachedWindows)
{
    FormSkin skin;
    skin.SetLineColor(0x404040);
    skin.SetBandColorA(0xA0A0A0);
    skin.SetBandColorB(0xF8F8F8);
    skin.SetFlag(0);
    EXPECT_EQ(skin.LineColor(), 0x404040);
    EXPECT_EQ(skin.BandColorB(), 0xF8F8F8);
    QWidget a, b;
    skin.AttachForm(&a);
    skin.AttachForm(&a);
    skin.AttachForm(&b);
    EXPECT_EQ(skin.AttachedForms().size(), 2);
    skin.DetachForm(&a);
    EXPECT_EQ(skin.AttachedForms(), QList<QWidget *>{&b});
    {
        QWidget gone;
        skin.AttachForm(&gone);
    }
    EXPECT_EQ(skin.AttachedForms(), QList<QWidget *>{&b});
}

TEST(SingleInstanceTest, SecondHolderRefusedUntilFirstEnds)
{
    const QString name = QStringLiteral("mri-test-") + QUuid::createUuid().toString(QUuid::Id128);
    auto first = std::make_unique<SingleInstance>(name);
    ASSERT_TRUE(first->TryAcquire());
    SingleInstance second(name);
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(first->TryAcquire());   // holding it again is fine
    first.reset();
    EXPECT_TRUE(second.TryAcquire());
    // Names become safe file names.
    SingleInstance odd(QStringLiteral("../x y"));
    EXPECT_FALSE(odd.LockPath().contains(QStringLiteral("..")));
}

// The lock lives in a folder only the user can enter: a name in the shared
// temporary folder could be taken first by another user.
TEST(SingleInstanceTest, LockLivesInAFolderOfTheUsersOwn)
{
    QTemporaryDir runtime, temp, cache;
    ASSERT_TRUE(runtime.isValid() && temp.isValid() && cache.isValid());
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString name = QStringLiteral("mri-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const auto folderOf = [](const SingleInstance &lock) { return QFileInfo(lock.LockPath()).absolutePath(); };
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };

    // The runtime folder when it is the user's own, mode 0700.
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        SingleInstance lock(name);
        EXPECT_EQ(folderOf(lock), runtime.path());
        EXPECT_TRUE(lock.TryAcquire());
        EXPECT_TRUE(QFile::exists(lock.LockPath()));
    }
    // One others may enter is passed over, as is a missing one: a private
    // folder in the temporary folder takes its place.
    const QString own = temp.filePath(QStringLiteral("runtime-%1").arg(qulonglong(::geteuid())));
    for (const char *value : {"open", ""}) {
        if (*value) {
            QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::WriteOther | QFileDevice::ExeOther);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
        SingleInstance lock(name);
        EXPECT_EQ(folderOf(lock), own) << value;
        EXPECT_EQ(mode(own), 0700) << value;
        EXPECT_TRUE(lock.TryAcquire()) << value;
    }
    // That folder opened to others is closed again.
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    {
        SingleInstance lock(name);
        EXPECT_EQ(folderOf(lock), own);
        EXPECT_EQ(mode(own), 0700);
    }
    // A name put there in its place (here a link to elsewhere) is passed
    // over for the user's cache folder.
    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(cache.path(), own));
    SingleInstance lock(name);
    EXPECT_EQ(folderOf(lock), cache.path());
    EXPECT_TRUE(lock.TryAcquire());
    qunsetenv("TMPDIR");
    qunsetenv("XDG_CACHE_HOME");
}
