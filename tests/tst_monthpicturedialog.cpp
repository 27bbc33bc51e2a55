// SPDX-License-Identifier: MIT
#include "core/calendarmodel.h"
#include "tests/boxmessenger.h"
#include "tests/hostilepictures.h"
#include "ui/options/monthpicturedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestMonthPictureDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void controls();
    void opensWithTheRecord();
    void monthWithoutPicture();
    void missingPictureIsReported();
    void unreadablePictureKeepsThePreview();
    void hostilePictureIsReported_data() { HostilePictures::addRows(); }
    void hostilePictureIsReported();
    void fitting_data();
    void fitting();
    void laterPictureFitsTheBoxAsLeft();
    void formatsLoad_data();
    void formatsLoad();
    void fileRequest();
    void fileDialogShowsTheFilterNamesAndHelp_data();
    void fileDialogShowsTheFilterNamesAndHelp();
    void browseChoiceAndCancel();
    void okStoresCancelDoesNot();

private:
    QString writePicture(const QString &name, const QSize &size, const char *format = "PNG");

    std::unique_ptr<QTemporaryDir> m_dir;
    BoxMessenger m_messenger;
    MonthRecord m_record;
};

void TestMonthPictureDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messenger = BoxMessenger();
    m_record = MonthRecord();
}

QString TestMonthPictureDialog::writePicture(const QString &name, const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = m_dir->filePath(name);
    if (!image.save(path, format))
        return {};
    return path;
}

void TestMonthPictureDialog::controls()
{
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.objectName(), QStringLiteral("PIKOGM"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("画像とメモの設定（2027年4月）"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1(0)"))->text(), QStringLiteral("月のメモ"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Label1(1)"))->text(), QStringLiteral("ファイル名称"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->text(), QStringLiteral("参照(&B)"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("Command2(0)"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(ok->isDefault());
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("Command2(1)"))->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Image2")));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Image1"))->isHidden());
}

void TestMonthPictureDialog::opensWithTheRecord()
{
    m_record.pictureFile = writePicture(QStringLiteral("a.png"), QSize(40, 30));
    m_record.monthMemo = QStringLiteral("一行目\n二行目");
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), m_record.pictureFile);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(), m_record.monthMemo);
    QVERIFY(m_messenger.informations.isEmpty());
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
}

void TestMonthPictureDialog::monthWithoutPicture()
{
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), QString());
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 2300));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
    QVERIFY(m_messenger.informations.isEmpty());
    QCOMPARE(dialog.fileRequest().initialFolder, QDir::currentPath());
}

void TestMonthPictureDialog::missingPictureIsReported()
{
    m_record.pictureFile = m_dir->filePath(QStringLiteral("gone.jpg"));
    m_record.monthMemo = QStringLiteral("メモ");
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(m_messenger.informations, QStringList { m_record.pictureFile + QStringLiteral("を表示できません。") });
    QCOMPARE(m_messenger.beeps, 1);
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->text(), m_record.pictureFile);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->toPlainText(), QStringLiteral("メモ"));
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 2300));
}

void TestMonthPictureDialog::hostilePictureIsReported()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, contents);
    const QString hostile = HostilePictures::write(QDir(m_dir->path()), fileName, contents);
    // At opening, and chosen over a picture already shown.
    m_record.pictureFile = hostile;
    {
        MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
        QCOMPARE(m_messenger.informations, QStringList { hostile + QStringLiteral("を表示できません。") });
        QCOMPARE(dialog.previewTwips(), QSizeF(2300, 2300));
    }
    m_messenger = BoxMessenger();
    m_record.pictureFile = writePicture(QStringLiteral("tall.png"), QSize(100, 200));
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.previewTwips(), QSizeF(1150, 2300));
    const QSize shown = dialog.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().size();
    QVERIFY(!shown.isEmpty());
    dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(hostile);
    dialog.showPicture();
    QCOMPARE(m_messenger.informations, QStringList { hostile + QStringLiteral("を表示できません。") });
    QCOMPARE(m_messenger.beeps, 1);
    QCOMPARE(dialog.previewTwips(), QSizeF(1150, 2300));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().size(), shown);
}

void TestMonthPictureDialog::unreadablePictureKeepsThePreview()
{
    m_record.pictureFile = writePicture(QStringLiteral("wide.png"), QSize(400, 200));
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 1150));
    const QString notAPicture = m_dir->filePath(QStringLiteral("text.jpg"));
    QFile file(notAPicture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
    path->setText(notAPicture);
    dialog.showPicture();
    QCOMPARE(m_messenger.informations, QStringList { notAPicture + QStringLiteral("を表示できません。") });
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 1150));
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("Image2"))->pixmap().isNull());
    // The typed path is still stored on OK.
    dialog.store();
    QCOMPARE(m_record.pictureFile, notAPicture);
}

void TestMonthPictureDialog::fitting_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSizeF>("preview");
    QTest::newRow("landscape keeps the width") << QSize(400, 200) << QSizeF(2300, 1150);
    QTest::newRow("portrait keeps the height") << QSize(200, 400) << QSizeF(1150, 2300);
    QTest::newRow("square keeps the box") << QSize(300, 300) << QSizeF(2300, 2300);
    QTest::newRow("odd proportions") << QSize(640, 480) << QSizeF(2300, 1725);
}

void TestMonthPictureDialog::fitting()
{
    QFETCH(QSize, picture);
    QFETCH(QSizeF, preview);
    QCOMPARE(fittedPreview(QSizeF(2300, 2300), picture), preview);
    m_record.pictureFile = writePicture(QStringLiteral("p.png"), picture);
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QCOMPARE(dialog.previewTwips(), preview);
    const QSize shown = dialog.findChild<QLabel *>(QStringLiteral("Image2"))->size();
    QVERIFY(qAbs(shown.width() - preview.width() / 15) <= 1);
    QVERIFY(qAbs(shown.height() - preview.height() / 15) <= 1);
}

void TestMonthPictureDialog::laterPictureFitsTheBoxAsLeft()
{
    m_record.pictureFile = writePicture(QStringLiteral("wide.png"), QSize(400, 200));
    const QString tall = writePicture(QStringLiteral("tall.png"), QSize(200, 400));
    MonthPictureDialog dialog(
        m_record, QDate(2027, 4, 1), m_messenger, [tall](const PictureFileRequest &, QWidget *) { return tall; });
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 1150));
    dialog.browse();
    QCOMPARE(dialog.previewTwips(), QSizeF(575, 1150));
}

void TestMonthPictureDialog::formatsLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("BMP") << "p.bmp" << QByteArray("BMP");
    QTest::newRow("JPEG") << "p.jpg" << QByteArray("JPEG");
    QTest::newRow("JPEG long suffix") << "p.jpeg" << QByteArray("JPEG");
    QTest::newRow("PNG") << "p.png" << QByteArray("PNG");
}

void TestMonthPictureDialog::formatsLoad()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    m_record.pictureFile = writePicture(name, QSize(60, 40), format.constData());
    QVERIFY(!m_record.pictureFile.isEmpty());
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    QVERIFY(m_messenger.informations.isEmpty());
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 2300.0 * 40 / 60));
}

void TestMonthPictureDialog::fileRequest()
{
    m_record.pictureFile = m_dir->filePath(QStringLiteral("sub/x.jpg"));
    MonthPictureDialog dialog(m_record, QDate(2027, 11, 1), m_messenger, {});
    const PictureFileRequest request = dialog.fileRequest();
    QCOMPARE(request.title, QStringLiteral("2027年11月の画像"));
    QCOMPARE(request.nameFilters,
        QStringList(
            { QStringLiteral("ピクチャファイル (*.bmp *.jpg *.jpeg)"), QStringLiteral("すべてのファイル(*.*) (*)") }));
    QCOMPARE(request.defaultSuffix, QStringLiteral("bmp"));
    QCOMPARE(request.initialFolder, m_dir->filePath(QStringLiteral("sub")));
}

void TestMonthPictureDialog::browseChoiceAndCancel()
{
    const QString chosen = writePicture(QStringLiteral("c.png"), QSize(100, 50));
    QString answer;
    int asked = 0;
    MonthPictureDialog dialog(
        m_record, QDate(2027, 4, 1), m_messenger, [&answer, &asked](const PictureFileRequest &, QWidget *) {
            ++asked;
            return answer;
        });
    auto *path = dialog.findChild<QLineEdit *>(QStringLiteral("Text2"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QCOMPARE(path->text(), QString());
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 2300));
    answer = chosen;
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(path->text(), chosen);
    QCOMPARE(dialog.previewTwips(), QSizeF(2300, 1150));
    QVERIFY(m_messenger.informations.isEmpty());
}

void TestMonthPictureDialog::okStoresCancelDoesNot()
{
    m_record.monthMemo = QStringLiteral("前");
    {
        MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("変えた"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2(1)")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
        MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
        dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("変えた"));
        dialog.close();
    }
    QCOMPARE(m_record.monthMemo, QStringLiteral("前"));
    MonthPictureDialog dialog(m_record, QDate(2027, 4, 1), m_messenger, {});
    dialog.findChild<QPlainTextEdit *>(QStringLiteral("Text1"))->setPlainText(QStringLiteral("一行目\n二行目"));
    dialog.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("/typed/no/check.bmp"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Command2(0)")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(m_record.monthMemo, QStringLiteral("一行目\n二行目"));
    QCOMPARE(m_record.pictureFile, QStringLiteral("/typed/no/check.bmp"));
    QVERIFY(m_messenger.informations.isEmpty());
}

void TestMonthPictureDialog::fileDialogShowsTheFilterNamesAndHelp_data()
{
    QTest::addColumn<bool>("withHelp");
    QTest::newRow("help") << true;
    QTest::newRow("no help to open") << false;
}

void TestMonthPictureDialog::fileDialogShowsTheFilterNamesAndHelp()
{
    QFETCH(bool, withHelp);
    MonthPictureDialog owner(m_record, QDate(2027, 4, 1), m_messenger, {});
    QStringList shown;
    bool helpShown = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        QPushButton *help = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Help);
        helpShown = help != nullptr;
        if (help) {
            QCOMPARE(help->text(), QStringLiteral("ﾍﾙﾌﾟ(&H)"));
            QTest::mouseClick(help, Qt::LeftButton);
            QVERIFY(dialog->isVisible());
        }
        dialog->reject();
    });
    int helps = 0;
    const auto openHelp = [&helps] { ++helps; };
    QCOMPARE(choosePictureFile(owner.fileRequest(), &owner, withHelp ? openHelp : std::function<void()>()), QString());
    QCOMPARE(shown, QStringList({ QStringLiteral("ピクチャファイル"), QStringLiteral("すべてのファイル(*.*)") }));
    QCOMPARE(helpShown, withHelp);
    QCOMPARE(helps, withHelp ? 1 : 0);
}

QTEST_MAIN(TestMonthPictureDialog)
#include "tst_monthpicturedialog.moc"
