// SPDX-License-Identifier: MIT
#include "ui/printing/printdialog.h"

#include "core/calendarmodel.h"
#include "core/messenger.h"
#include "print/monthgridsettings.h"
#include "print/pagerenderer.h"
#include "print/pdfsurface.h"
#include "printer/askaside.h"
#include "printer/printersetup.h"
#include "printer/queuesurface.h"
#include "ui/common/titlelineframe.h"
#include "ui/common/twips.h"
#include "ui/printing/printersetupdialog.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace {
constexpr int OptionHeight = 195;

// An option button at least as high as its indicator needs, centred on its place.
QRect optionRect(int left, int top, const QWidget *button)
{
    QRect place = Twips::toPixels(left, top, 1515, OptionHeight, button);
    const int needed = button->sizeHint().height();
    if (needed > place.height())
        place.adjust(0, -(needed - place.height()) / 2, 0, needed - place.height() - (needed - place.height()) / 2);
    return place;
}

// Watches a range box for the focus leaving it.
class FocusOutFilter : public QObject
{
public:
    FocusOutFilter(std::function<void()> onFocusOut, QObject *parent)
        : QObject(parent), m_onFocusOut(std::move(onFocusOut))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_onFocusOut();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusOut;
};
} // namespace

PrintDialog::PrintDialog(const CalendarModel &model, const SettingsStore &settings, HolidayClass &holidays,
    Messenger &messenger, PrinterSetup &printerSetup, Hooks hooks, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint),
      m_model(model), m_settings(settings), m_holidays(holidays), m_messenger(messenger), m_printerSetup(printerSetup),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("PIKOPrtDLG"));
    setWindowTitle(QStringLiteral("ぴこれだの印刷"));
    setFixedSize(Twips::toPixels(sizeTwips(), this));
    if (!m_hooks.choosePdfFile)
        m_hooks.choosePdfFile = &PrintDialog::askForPdfFile;

    createControls();

    m_layout = PrintSettings::read(m_settings).layout;
    if (m_layout == 2)
        m_options[1]->setEnabled(false);
    SetPrtDLGStatus();
    m_commands[0]->setFocus();
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::createControls()
{
    const QString captions[] = { QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("ﾌﾟﾘﾝﾀの設定(&P)") };
    const int tops[] = { 180, 600, 1380 };
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(i));
        button->setGeometry(Twips::toPixels(3120, tops[i], 1515, 315, this));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { commandClicked(i); });
        m_commands[i] = button;
    }
    m_commands[0]->setDefault(true);

    auto *frame = new TitleLineFrame(Twips::toPixelsY(OptionHeight, this) / 2, this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(Twips::toPixels(60, 480, 2835, 735, this));

    const QString optionCaptions[] = { QStringLiteral("全部(&A)"), QStringLiteral("ページ指定(&S)") };
    for (int i = 0; i < 2; ++i) {
        auto *option = new QRadioButton(optionCaptions[i], this);
        option->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        connect(option, &QRadioButton::clicked, this, &PrintDialog::optionClicked);
        m_options[i] = option;
    }
    m_options[0]->setGeometry(optionRect(240, 120, m_options[0]));
    makeFrameTitle(m_options[1], optionRect(240, 480, m_options[1]));
    m_options[0]->setChecked(true);

    const int textLefts[] = { 120, 1380 };
    const QString labelCaptions[] = { QStringLiteral("ページから"), QStringLiteral("ページまで") };
    for (int i = 0; i < 2; ++i) {
        auto *text = new QLineEdit(QStringLiteral("1"), frame);
        text->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        text->setAlignment(Qt::AlignCenter);
        text->setGeometry(Twips::toPixels(textLefts[i], 300, 375, 270, this));
        text->setEnabled(false);
        text->installEventFilter(new FocusOutFilter([this, i] { pageTextLeft(i); }, text));
        m_pageTexts[i] = text;

        auto *label = new QLabel(labelCaptions[i], frame);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setGeometry(Twips::toPixels(textLefts[i] + 360, 360, 855, 255, this));
        label->setEnabled(false);
        m_pageLabels[i] = label;
    }

    m_monthsLabel = new QLabel(this);
    m_monthsLabel->setObjectName(QStringLiteral("Label2"));
    m_monthsLabel->setGeometry(Twips::toPixels(60, 1380, 2955, 255, this));

    setTabOrder(m_commands[0], m_commands[1]);
    setTabOrder(m_commands[1], m_commands[2]);
    setTabOrder(m_commands[2], m_options[0]);
    setTabOrder(m_options[0], m_options[1]);
    setTabOrder(m_options[1], m_pageTexts[0]);
    setTabOrder(m_pageTexts[0], m_pageTexts[1]);
}

PrintChoice PrintDialog::choice() const
{
    PrintChoice c;
    c.allPages = m_options[0]->isChecked();
    c.firstPageText = m_pageTexts[0]->text();
    c.lastPageText = m_pageTexts[1]->text();
    c.layout = m_layout;
    return c;
}

void PrintDialog::SetPrtDLGStatus()
{
    m_months = PrintRange::monthsToPrint(choice(), m_model.period());
    m_monthsLabel->setText(monthRangeText(m_months));
}

void PrintDialog::optionClicked()
{
    const bool range = m_options[1]->isChecked();
    for (int i = 0; i < 2; ++i) {
        m_pageTexts[i]->setEnabled(range);
        m_pageLabels[i]->setEnabled(range);
    }
    SetPrtDLGStatus();
}

void PrintDialog::pageTextLeft(int index)
{
    m_pageTexts[index]->setText(PrintRange::tidyPageText(m_pageTexts[index]->text()));
    SetPrtDLGStatus();
}

void PrintDialog::commandClicked(int index)
{
    SetPrtDLGStatus();
    switch (index) {
    case 0:
        printCalendar();
        break;
    case 1:
        reject();
        break;
    case 2:
        runPrinterSetupDialog(m_printerSetup, m_messenger, this);
        break;
    default:
        break;
    }
}

QString PrintDialog::askForPdfFile(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(parent, QStringLiteral("印刷するPDFファイル"), suggested, QStringLiteral("PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (QFileInfo(suggested).isFile())
        dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<DrawingSurface> PrintDialog::openPrinter(const QString &pdfFile)
{
    const QPageLayout paper = m_printerSetup.pageLayout();
    if (m_printerSetup.printsToFile())
        return std::make_unique<PdfSurface>(pdfFile, paper.pageSize(), paper.orientation());
    return std::make_unique<QueueSurface>(
        m_printerSetup.printerName(), paper.pageSize(), paper.orientation(), askerAside(m_messenger));
}

void PrintDialog::printCalendar()
{
    const PrintChoice c = choice();
    if (!PrintRange::rangeIsValid(c)) {
        m_messenger.showError(PrintRange::rangeError());
        return;
    }

    QString pdfFile;
    if (m_printerSetup.printsToFile()) {
        QString suggested = m_printerSetup.lastPdfFile();
        if (suggested.isEmpty())
            suggested = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                            .filePath(QStringLiteral("カレンダー.pdf"));
        pdfFile = m_hooks.choosePdfFile(this, suggested);
        if (pdfFile.isEmpty())
            return;
        m_printerSetup.setLastPdfFile(pdfFile);
    }

    {
        BusyPointer busy(m_messenger);
        std::unique_ptr<DrawingSurface> printer = openPrinter(pdfFile);
        if (printer->failed()) {
            // A printer that cannot even begin has no paper to lay a page out on.
            printer->killDoc();
            m_messenger.showError(QStringLiteral("プリンターエラー") + QLatin1Char('\n') + printer->errorString());
            m_lastJob = {};
        } else {
            printOn(*printer);
        }
    }
    accept();
    if (m_hooks.showFirstMonth)
        m_hooks.showFirstMonth();
}

void PrintDialog::printOn(DrawingSurface &printer)
{
    PageParameters params = pageParametersFor(m_settings, printer);
    params.layout = static_cast<qint16>(m_layout);
    if (m_hooks.showStatus)
        m_hooks.showStatus(printingStatusText(printer));
    PageRenderer renderer(m_settings, m_model, m_holidays, m_messenger);
    m_lastJob = printPages(printer, renderer, params, m_months, monthsPerPage(m_layout), m_messenger);
}
