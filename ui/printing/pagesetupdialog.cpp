// SPDX-License-Identifier: MIT
#include "ui/printing/pagesetupdialog.h"

#include "core/messenger.h"
#include "core/settingsstore.h"
#include "print/pagesetup.h"
#include "print/paintersurface.h"
#include "printer/printersetup.h"
#include "ui/common/twips.h"
#include "ui/common/windowframe.h"
#include "ui/printing/printersetupdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {
// Twips. A control 1575 wide placed 1815 in from the outer right edge leaves 240 free, the same as
// the gap of pageCorner before the preview page.
constexpr int columnDesignLeft = 4740;
constexpr int columnFromRight = 1815;
constexpr int cancelOffset = 840;
constexpr int pictureAreaOffset = 900;
constexpr double pageCorner = 240;
constexpr int marginTops[] = { 300, 660, 1020, 1380 };
constexpr int layoutTops[] = { 240, 540, 840 };
// The order top, bottom, left, right is relied on elsewhere: fillPageParameters reads the boxes by
// it, and marginLostFocus finds the opposite margin by flipping the lowest bit of the index.
const char *const marginCaptions[] = { "上", "下", "左", "右" };
// A doubled & shows as one in a button's caption; a single one would turn the next character into
// a shortcut.
const char *const layoutCaptions[] = { "画像&&Single", "画像&&Double", "画像&&3×4" };

const QString pictureAreaMessage = QStringLiteral("０以上１００以下の数値を入力してください。");
const QString confirmCaption = QStringLiteral("確認");

QString indexedName(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Focus that moves because a window was switched or a context menu opened is
// not the user leaving or entering a box.
bool isUserFocusChange(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

// A device-pixel image with the screen's resolution, so twips on it are the window's twips.
QImage screenImage(const QSize &logicalSize, const QWidget *window)
{
    // Sizes round up, so a fraction of a device pixel is still covered: 100 by 50 at a ratio of
    // 1.25 gives 125 by 63. At least one pixel each way, because an image without area is null and
    // cannot be painted on.
    const qreal ratio = window->devicePixelRatioF();
    QImage image(
        QSize(std::max(1, qCeil(logicalSize.width() * ratio)), std::max(1, qCeil(logicalSize.height() * ratio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // 1440 twips make an inch and 0.0254 m is an inch: with 15 twips to a pixel this is 96 dots
    // per inch, stored as 3780 dots per metre.
    image.setDotsPerMeterX(qRound(1440.0 / Twips::perPixelX(window) / 0.0254));
    image.setDotsPerMeterY(qRound(1440.0 / Twips::perPixelY(window) / 0.0254));
    return image;
}
// What the preview shows apart from its size on the window.
QString pageSettingsKey(const PageParameters &params)
{
    // The surface size is left out on purpose of the key, so resizing the window keeps it the same
    // and an error already shown stays quiet. A field that can cause or cure an error belongs in
    // here.
    return QStringList { params.month.toString(Qt::ISODate), QString::number(params.marginTop),
        QString::number(params.marginBottom), QString::number(params.marginLeft), QString::number(params.marginRight),
        QString::number(params.pictureArea), QString::number(params.layout), QString::number(params.paperWidth),
        QString::number(params.paperHeight) }
        .join(QLatin1Char(' '));
}

// Passes the preview's boxes on, but a stop box only once for the same page
// settings: the preview is drawn again after every re-layout, and a refusal
// coming back each time would catch the keys being typed.
class PreviewMessenger : public Messenger
{
public:
    // A messenger lives for one drawing only, so the memory of the shown error is the caller's
    // string, held by reference. Drawing with other settings forgets it: after an error for one
    // page and a drawing of another, going back to the first shows the error again.
    PreviewMessenger(Messenger &messenger, QString &errorShownFor, const QString &settings)
        : m_messenger(messenger), m_errorShownFor(errorShownFor), m_settings(settings)
    {
        if (m_errorShownFor != m_settings)
            m_errorShownFor.clear();
    }
    void beep() override { m_messenger.beep(); }
    void showError(const QString &text, const QString &caption) override
    {
        // The key is noted with the first error, so a second error within the same drawing is
        // dropped too, even with a different text.
        if (m_errorShownFor == m_settings)
            return;
        m_errorShownFor = m_settings;
        m_messenger.showError(text, caption);
    }
    void showInformation(const QString &text, const QString &caption) override
    {
        m_messenger.showInformation(text, caption);
    }
    bool confirm(const QString &text) override { return m_messenger.confirm(text); }
    bool confirmAfterError(const QString &text) override { return m_messenger.confirmAfterError(text); }
    void showPlain(const QString &text) override { m_messenger.showPlain(text); }
    void setBusy(bool busy) override { m_messenger.setBusy(busy); }
    void processPendingEvents() override { m_messenger.processPendingEvents(); }

private:
    Messenger &m_messenger;
    QString &m_errorShownFor;
    const QString m_settings;
};
} // namespace

namespace {
// No preview page is larger than the largest screen.
QSize largestScreenPixels()
{
    // Width and height grow separately and in device pixels: screens of 1920 by 1080 and 1080 by
    // 1920 give 1920 by 1920.
    QSize largest;
    for (const QScreen *screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->geometry().size() * screen->devicePixelRatio());
    // Without a screen, or with one lacking width or height, a fixed bound takes over, so the
    // picture cache does not start from an empty size.
    return largest.isEmpty() ? QSize(4096, 4096) : largest;
}
} // namespace

// The timer and the controls have to exist before the first resize event arrives, since relayout
// starts the one and moves the others. The values go into the boxes before that as well, because
// relayout reads them.
PageSetupDialog::PageSetupDialog(SettingsStore &settings, const CalendarModel &model, HolidayClass &holidays,
    Messenger &messenger, PrinterSetup &printer, const QDate &month, std::function<void(int contextNumber)> openHelp,
    QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_settings(settings), m_model(model), m_holidays(holidays), m_messenger(messenger), m_printer(printer),
      m_month(month), m_openHelp(std::move(openHelp)), m_pictures(largestScreenPixels())
{
    setObjectName(QStringLiteral("PIKOPRE"));
    setWindowTitle(QStringLiteral("ぴこれだのページ設定"));
    setSizeGripEnabled(false);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Each relayout starts the timer again, so a run of resize events ends in one drawing,
    // previewDelayMs after the last of them.
    m_timer->setSingleShot(true);
    m_timer->setInterval(previewDelayMs);
    connect(m_timer, &QTimer::timeout, this, &PageSetupDialog::drawPreviewContent);

    createControls();
    loadValues();
    setOuterSizeTwips(designSizeTwips());
    // The focus starts on a button, so opening the window does not enter a box, which would strip
    // its unit.
    m_printerButton->setFocus();
}

// Places are given in twips for the design size. Only the left edges change later, in
// moveControlColumn; whatever sits inside a frame is placed relative to it and moves along.
void PageSetupDialog::createControls()
{
    m_printerButton = new QPushButton(QStringLiteral("プリンタの設定(&P)"), this);
    m_printerButton->setObjectName(QStringLiteral("Command1"));
    m_printerButton->setGeometry(Twips::toPixels(columnDesignLeft, 180, 1575, 315, this));
    connect(m_printerButton, &QPushButton::clicked, this, &PageSetupDialog::printerSetupClicked);

    m_marginFrame = new QGroupBox(QStringLiteral("余白"), this);
    m_marginFrame->setObjectName(QStringLiteral("Frame1"));
    m_marginFrame->setGeometry(Twips::toPixels(columnDesignLeft, 600, 1575, 1815, this));
    for (int i = 0; i < PageSetup::marginCount; ++i) {
        auto *label = new QLabel(QString::fromUtf8(marginCaptions[i]), m_marginFrame);
        label->setObjectName(indexedName("Label1", i));
        label->setGeometry(Twips::toPixels(180, marginTops[i], 300, 270, this));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto *box = new QLineEdit(m_marginFrame);
        box->setObjectName(indexedName("Yohaku", i));
        box->setGeometry(Twips::toPixels(480, marginTops[i], 915, 270, this));
        box->setAlignment(Qt::AlignCenter);
        // Stripping the unit, checking the range and putting the unit back all start from the
        // focus events that eventFilter sees, so a box without the filter would get none of them.
        box->installEventFilter(this);
        m_margins[static_cast<size_t>(i)] = box;
    }

    m_pictureLabel = new QLabel(QStringLiteral("画像エリア"), this);
    m_pictureLabel->setObjectName(QStringLiteral("Label2"));
    m_pictureLabel->setGeometry(Twips::toPixels(columnDesignLeft, 2580, 855, 315, this));
    m_pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pictureArea = new QLineEdit(this);
    m_pictureArea->setObjectName(QStringLiteral("PicArea"));
    m_pictureArea->setGeometry(Twips::toPixels(columnDesignLeft + pictureAreaOffset, 2580, 675, 270, this));
    m_pictureArea->setAlignment(Qt::AlignCenter);
    m_pictureArea->installEventFilter(this);

    m_layoutFrame = new QGroupBox(QStringLiteral("レイアウト"), this);
    m_layoutFrame->setObjectName(QStringLiteral("Frame2"));
    m_layoutFrame->setGeometry(Twips::toPixels(columnDesignLeft, 3000, 1575, 1155, this));
    for (int i = 0; i < PageSetup::layoutCount; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(layoutCaptions[i]), m_layoutFrame);
        button->setObjectName(indexedName("Layout", i));
        button->setGeometry(Twips::toPixels(120, layoutTops[i], 1425, 255, this));
        // The clicked signal comes from the user alone; setChecked in loadValues does not send it
        // and so does not lay out a window still under construction.
        connect(button, &QRadioButton::clicked, this, &PageSetupDialog::relayout);
        m_layouts[static_cast<size_t>(i)] = button;
    }

    m_helpButton = new QPushButton(QStringLiteral("ヘルプ(&H)"), this);
    m_helpButton->setObjectName(QStringLiteral("Command4"));
    m_helpButton->setGeometry(Twips::toPixels(columnDesignLeft, 4320, 1575, 315, this));
    connect(m_helpButton, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and calling an empty std::function throws.
        if (m_openHelp)
            m_openHelp(helpContext);
    });

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("Command2"));
    m_okButton->setGeometry(Twips::toPixels(columnDesignLeft, 4800, 735, 315, this));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &PageSetupDialog::okClicked);

    m_cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancelButton->setObjectName(QStringLiteral("Command3"));
    m_cancelButton->setGeometry(Twips::toPixels(columnDesignLeft + cancelOffset, 4800, 735, 315, this));
    connect(m_cancelButton, &QPushButton::clicked, this, &PageSetupDialog::reject);
}

void PageSetupDialog::loadValues()
{
    const PageSetup::Values values = PageSetup::load(m_settings);
    for (int i = 0; i < PageSetup::marginCount; ++i)
        m_margins[static_cast<size_t>(i)]->setText(values.margins[static_cast<size_t>(i)]);
    m_pictureArea->setText(values.pictureArea);
    // The layout is used directly as an index, so it has to lie between 0 and layoutCount - 1.
    m_layouts[static_cast<size_t>(values.layout)]->setChecked(true);
}

QSizeF PageSetupDialog::outerSizeTwips() const
{
    const QSize pixels = WindowFrame::outerSizePixels(this);
    return QSizeF(pixels.width() * Twips::perPixelX(this), pixels.height() * Twips::perPixelY(this));
}

void PageSetupDialog::setOuterSizeTwips(const QSizeF &twips)
{
    // Rounded up, so that the size reached is never below the one asked for.
    const QSize pixels(
        qCeil(twips.width() / Twips::perPixelX(this) - 1e-6), qCeil(twips.height() / Twips::perPixelY(this) - 1e-6));
    // Qt's minimum size counts the area inside the frame, while the minimum wanted here includes
    // it, so the frame's margins are taken off. The 1e-6 above keeps a quotient such as
    // 412.0000000001 from being rounded up to 413.
    const QMargins frame = WindowFrame::frameMargins(this);
    const QSize minimum(qCeil(minimumSizeTwips().width() / Twips::perPixelX(this) - 1e-6),
        qCeil(minimumSizeTwips().height() / Twips::perPixelY(this) - 1e-6));
    // The window manager then keeps a dragged border from going below it.
    setMinimumSize(minimum.shrunkBy(frame).expandedTo(QSize(1, 1)));
    WindowFrame::resizeOuter(this, pixels);
}

// Shows a blank page at once and leaves the slow drawing of its content to the timer. Resizing, a
// changed box, a layout button, the printer set-up and a changed frame all lead here. The steps
// depend on each other: the column bounds the preview area, and the page rectangle is needed for
// both the blank page and the parameters.
void PageSetupDialog::relayout()
{
    if (m_drawing) {
        // The kept image is being drawn on; lay out again once that is done.
        m_relayoutPending = true;
        return;
    }

    // Step 1: the smallest outer size.
    const QSizeF outer = outerSizeTwips();
    const QSizeF minimum = minimumSizeTwips();
    // Half a twip of slack absorbs rounding in the conversion from pixels, which could otherwise
    // ask for the same size again and again. After the correction there is nothing more to do
    // here: the resize event it causes calls relayout anew.
    if (outer.width() < minimum.width() - 0.5) {
        setOuterSizeTwips(QSizeF(minimum.width(), outer.height()));
        return;
    }
    if (outer.height() < minimum.height() - 0.5) {
        setOuterSizeTwips(QSizeF(outer.width(), minimum.height()));
        return;
    }

    // Step 2: the control column follows the right edge.
    moveControlColumn(static_cast<int>(std::lround(outer.width())) - columnFromRight);

    // Steps 3 and 4: a blank page of the paper's shape.
    const double caption = WindowFrame::captionHeightPixels(this) * Twips::perPixelY(this);
    const QSizeF page = PageSetup::previewPageSize(outer, caption, m_printer.paperSizeTwips());
    m_pageTwips = QRectF(QPointF(pageCorner, pageCorner), page);
    clearAndDrawBlankPage();

    // Step 5.
    fillPageParameters();

    // Step 6: every re-layout starts the wait afresh.
    m_timer->start(previewDelayMs);
}

// Only the horizontal place changes. For an outer width of 8000 twips left is 6185, which puts the
// cancel button at 7025 and the picture area's box at 7085.
void PageSetupDialog::moveControlColumn(int left)
{
    const auto moveTo
        = [this](QWidget *widget, int twipsLeft) { widget->move(Twips::toPixelsX(twipsLeft, this), widget->y()); };
    moveTo(m_printerButton, left);
    moveTo(m_marginFrame, left);
    moveTo(m_layoutFrame, left);
    moveTo(m_pictureLabel, left);
    moveTo(m_okButton, left);
    moveTo(m_helpButton, left);
    moveTo(m_cancelButton, left + cancelOffset);
    moveTo(m_pictureArea, left + pictureAreaOffset);
}

QRect PageSetupDialog::previewPagePixels() const
{
    // The edges are converted rather than the size, and 1 comes off because a QRect made from two
    // points includes the second. At 15 twips to a pixel, a page from 240 to 3240 runs from pixel
    // 16 to 215 and is 200 wide.
    const int left = Twips::toPixelsX(m_pageTwips.left(), this);
    const int top = Twips::toPixelsY(m_pageTwips.top(), this);
    return QRect(QPoint(left, top),
        QPoint(Twips::toPixelsX(m_pageTwips.right(), this) - 1, Twips::toPixelsY(m_pageTwips.bottom(), this) - 1));
}

// The printer button's x stands for the left edge of the whole column, so moveControlColumn has to
// run before anything is drawn with this clip.
QRect PageSetupDialog::previewAreaPixels() const
{
    // A portrait page in a narrow window reaches under the control column;
    // the column keeps its plain background, so its captions stay readable.
    return QRect(0, 0, std::max(0, m_printerButton->x()), height());
}

void PageSetupDialog::clearAndDrawBlankPage()
{
    // The kept image covers the whole window and is replaced at every re-layout, which also wipes
    // the previous page's content.
    m_kept = screenImage(size(), this);
    m_kept.fill(palette().color(QPalette::Window));
    const QRect page = previewPagePixels();
    if (page.width() > 0 && page.height() > 0) {
        QPainter painter(&m_kept);
        painter.setClipRect(previewAreaPixels());
        painter.fillRect(page, Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect reaches one pixel past the rectangle's size, so the size
        // is reduced by one: the border of a page 200 wide falls on its pixels 0 and 199.
        painter.drawRect(page.adjusted(0, 0, -1, -1));
    }
    update();
}

// The values are taken at the re-layout, not when the timer fires, so the drawing does not pick up
// text that is half typed by then.
void PageSetupDialog::fillPageParameters()
{
    m_params = PageParameters();
    m_params.month = m_month;
    const QSizeF paper = m_printer.paperSizeTwips();
    m_params.paperWidth = static_cast<float>(paper.width());
    m_params.paperHeight = static_cast<float>(paper.height());
    m_params.surfaceWidth = static_cast<float>(m_pageTwips.width());
    m_params.surfaceHeight = static_cast<float>(m_pageTwips.height());
    std::array<qint16, PageSetup::marginCount> margins {};
    for (int i = 0; i < PageSetup::marginCount; ++i) {
        QLineEdit *box = m_margins[static_cast<size_t>(i)];
        // A box holding the unit alone is given a 0, so that what it shows agrees with the margin
        // used.
        if (box->text() == PageSetup::millimetres)
            box->setText(QStringLiteral("0") + PageSetup::millimetres);
        // A box shows its unit except while it is being edited, so the unit is stripped here for
        // either state.
        margins[static_cast<size_t>(i)] = SettingText::typedWholeNumber(stripUnit(box->text(), PageSetup::millimetres));
    }
    m_params.marginTop = margins[0];
    m_params.marginBottom = margins[1];
    m_params.marginLeft = margins[2];
    m_params.marginRight = margins[3];
    m_params.pictureArea = SettingText::typedWholeNumber(stripUnit(m_pictureArea->text(), PageSetup::percent));
    m_params.layout = static_cast<qint16>(chosenLayout());
}

// Drawing can let events in, through a message box or processPendingEvents. While m_drawing is
// set, relayout only notes that it was asked for, a second drawing is dropped, and closeWindow
// refuses, so the images and parameters in use stay as they are.
void PageSetupDialog::drawPreviewContent()
{
    m_timer->stop();
    const QRect page = previewPagePixels();
    if (m_drawing || m_closing || page.width() <= 0 || page.height() <= 0)
        return;
    {
        BusyPointer busy(m_messenger);
        m_drawing = true;
        ++m_drawings;
        // The page is drawn on an image of its own, so nothing reaches beyond
        // its edges whatever the margins say.
        QImage content = screenImage(page.size(), this);
        // Transparent, so the white page and its border stay visible wherever the renderer draws
        // nothing.
        content.fill(Qt::transparent);
        {
            // The inner block ends the renderer and the surface before the image is copied, so
            // painting on it is finished by then.
            QPainterSurface surface(&content);
            PreviewMessenger messenger(m_messenger, m_errorShownFor, pageSettingsKey(m_params));
            PageRenderer renderer(m_settings, m_model, m_holidays, messenger);
            // The renderer is made anew for each drawing; the cache belongs to the dialog and
            // carries the pictures over to the next one.
            renderer.setPictureCache(&m_pictures);
            renderer.drawPage(surface, m_params);
        }
        QPainter painter(&m_kept);
        painter.setClipRect(previewAreaPixels());
        painter.drawImage(page.topLeft(), content);
        m_drawing = false;
    }
    update();
    // The flag is cleared first, and relayout then shows a blank page and starts a new wait, so
    // the content just drawn gives way to one with the newer size or values.
    if (m_relayoutPending) {
        m_relayoutPending = false;
        relayout();
    }
}

int PageSetupDialog::chosenLayout() const
{
    if (m_layouts[0]->isChecked())
        return 0;
    if (m_layouts[1]->isChecked())
        return 1;
    // Also the answer when no button is checked.
    return 2;
}

// Keeps in m_focusedBox the box that has been entered and not yet left. Entering strips the unit
// and notes the value; leaving checks the value and restores the unit. The events are only
// watched: each one still goes on to the box itself. During closing they are ignored, so hiding
// the window raises no range message.
bool PageSetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || m_closing)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // However the focus came: focus given while the window was inactive
        // (after a message) arrives with the window's activation.
        if (watched != m_focusedBox) {
            // A box keeps its mark when the focus went to another window or a menu. If the focus
            // then turns up in a different box, the old one is checked first, and when it is
            // refused the new box is not entered.
            if (m_focusedBox && !boxLeft(m_focusedBox))
                return QDialog::eventFilter(watched, event);
            m_focusedBox = watched;
            boxEntered(watched);
        }
    } else if (watched == m_focusedBox && isUserFocusChange(static_cast<QFocusEvent *>(event))) {
        // A box leaves only after it was entered: when the picture area takes
        // the focus back, the box that was about to get it sees a focus-out alone.
        m_focusedBox = nullptr;
        // The mark is cleared beforehand because a refusal hands the focus back from inside
        // boxLeft: that focus-in must find no entered box, so that it enters this one again.
        boxLeft(watched);
    }
    return QDialog::eventFilter(watched, event);
}

void PageSetupDialog::boxEntered(QObject *box)
{
    if (box == m_pictureArea)
        pictureAreaGotFocus();
    for (int i = 0; i < PageSetup::marginCount; ++i)
        if (box == m_margins[static_cast<size_t>(i)])
            marginGotFocus(i);
}

// False means the value was refused and the box has taken the focus back; callers must then stop
// what they were doing.
bool PageSetupDialog::boxLeft(QObject *box)
{
    if (box == m_pictureArea)
        return pictureAreaLostFocus();
    for (int i = 0; i < PageSetup::marginCount; ++i)
        if (box == m_margins[static_cast<size_t>(i)])
            return marginLostFocus(i);
    return true;
}

void PageSetupDialog::marginGotFocus(int index)
{
    QLineEdit *box = m_margins[static_cast<size_t>(index)];
    box->setText(stripUnit(box->text(), PageSetup::millimetres));
    // Noted for two uses: the value a refused entry falls back to, and the test whether leaving
    // the box changed anything.
    m_marginAtFocus[static_cast<size_t>(index)] = SettingText::typedWholeNumber(box->text());
}

// Expects a box that was entered, as its text is read below without stripping a unit.
bool PageSetupDialog::marginLostFocus(int index)
{
    QLineEdit *box = m_margins[static_cast<size_t>(index)];
    if (box->text().isEmpty())
        box->setText(QStringLiteral("0"));
    // Margins that meet or pass each other leave no page: every print after would fail.
    const QSizeF paper = m_printer.paperSizeTwips();
    const bool vertical = index < 2;
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3, that is top with bottom and left with
    // right. The limit therefore depends on what the opposite box holds at this moment.
    QLineEdit *opposite = m_margins[static_cast<size_t>(index ^ 1)];
    const int largest = PageSetup::largestMargin(vertical ? paper.height() : paper.width(),
        SettingText::typedWholeNumber(stripUnit(opposite->text(), PageSetup::millimetres)));
    const qint16 typed = SettingText::typedWholeNumber(box->text());
    if (typed < 0 || typed > largest) {
        refuseBox(box, PageSetup::marginRangeMessage(largest), m_marginAtFocus[static_cast<size_t>(index)]);
        return false;
    }
    box->setText(appendUnit(box->text(), PageSetup::millimetres));
    // Tabbing through the boxes without a change leaves the preview alone.
    if (typed != m_marginAtFocus[static_cast<size_t>(index)])
        relayout();
    return true;
}

void PageSetupDialog::pictureAreaGotFocus()
{
    m_pictureArea->setText(stripUnit(m_pictureArea->text(), PageSetup::percent));
    m_pictureAreaAtFocus = SettingText::typedWholeNumber(m_pictureArea->text());
}

bool PageSetupDialog::pictureAreaLostFocus()
{
    // An empty box is 0, as a missing setting is and as the margins do.
    if (m_pictureArea->text().isEmpty())
        m_pictureArea->setText(QStringLiteral("0"));
    double value = 0;
    // The range is tested on the number as typed, before it is cut to a whole one, and only if the
    // text could be read as a number at all.
    if (!PageSetup::pictureAreaNumber(m_pictureArea->text(), &value) || !PageSetup::pictureAreaInRange(value)) {
        refuseBox(m_pictureArea, pictureAreaMessage, m_pictureAreaAtFocus);
        return false;
    }
    m_pictureArea->setText(appendUnit(m_pictureArea->text(), PageSetup::percent));
    // The unit was put back just above, so it has to come off again for the comparison.
    if (SettingText::typedWholeNumber(stripUnit(m_pictureArea->text(), PageSetup::percent)) != m_pictureAreaAtFocus)
        relayout();
    return true;
}

void PageSetupDialog::refuseBox(QLineEdit *box, const QString &message, int atFocus)
{
    m_messenger.showInformation(message, confirmCaption);
    box->setText(QString::number(atFocus));
    // When OK was taken by Enter the box still has the focus and no focus-in follows. The bare
    // number set above is then already what an entered box has to hold.
    box->setFocus(Qt::OtherFocusReason);
    // A click that left the box reaches its button after the message was
    // answered, with its release gone to the message: the button would stay down.
    QTimer::singleShot(0, this, [this] {
        for (QAbstractButton *button : findChildren<QAbstractButton *>())
            if (button->isDown())
                button->setDown(false);
    });
}

void PageSetupDialog::printerSetupClicked()
{
    // The dialog's outcome is not looked at: the page is laid out again in either case.
    runPrinterSetupDialog(m_printer, m_messenger, this);
    // The paper's size or orientation may have changed.
    relayout();
}

void PageSetupDialog::okClicked()
{
    // Enter takes OK without leaving the box: the box is checked as if it
    // had been left, so no out-of-range value is stored.
    if (QApplication::focusWidget() == m_pictureArea && !m_pictureArea->text().endsWith(PageSetup::percent)) {
        if (!pictureAreaLostFocus())
            return;
    }
    for (int i = 0; i < PageSetup::marginCount; ++i) {
        QLineEdit *box = m_margins[static_cast<size_t>(i)];
        // A text that ends with its unit has been checked already when its box was left. Only the
        // focused box still without one is checked here, and a refusal stops OK before anything is
        // stored.
        if (QApplication::focusWidget() == box && !box->text().endsWith(PageSetup::millimetres) && !marginLostFocus(i))
            return;
    }
    // The texts are stored as the boxes show them, units included.
    PageSetup::Values values;
    for (int i = 0; i < PageSetup::marginCount; ++i)
        values.margins[static_cast<size_t>(i)] = m_margins[static_cast<size_t>(i)]->text();
    values.pictureArea = m_pictureArea->text();
    values.layout = chosenLayout();
    PageSetup::save(m_settings, values);
    closeWindow(Accepted);
}

// Esc and the title bar's close button end here too, so every way of cancelling passes through
// closeWindow.
void PageSetupDialog::reject()
{
    closeWindow(Rejected);
}

void PageSetupDialog::closeWindow(int result)
{
    // A preview being drawn is finished before the window goes.
    if (m_drawing)
        return;
    // Set before done(), which hides the window and so moves the focus: eventFilter and
    // frameMaybeChanged must already see that the window is closing. The timer is stopped so that
    // no drawing starts afterwards.
    m_closing = true;
    m_timer->stop();
    done(result);
}

void PageSetupDialog::paintEvent(QPaintEvent *event)
{
    // Painting only copies the kept image, so uncovering the window does not render the page
    // again. The image is null until the first re-layout.
    QDialog::paintEvent(event);
    if (m_kept.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_kept);
}

void PageSetupDialog::resizeEvent(QResizeEvent *event)
{
    // Qt also sends a resize event as the window is first shown, and that one starts the first
    // preview.
    QDialog::resizeEvent(event);
    relayout();
}

void PageSetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window manager frames the window some time after it is shown, and
    // says so by no event of its own.
    for (const int delay : { 0, 100, 300 })
        QTimer::singleShot(delay, this, &PageSetupDialog::frameMaybeChanged);
}

void PageSetupDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    frameMaybeChanged();
}

void PageSetupDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        frameMaybeChanged();
}

void PageSetupDialog::frameMaybeChanged()
{
    // The frame decides the outer size and the caption height, and with them
    // the portrait page's height.
    if (!isVisible() || m_closing || frameGeometry() == geometry())
        return;
    // Repeated calls cost little, since unchanged margins end here. That is why show, move and
    // activation events can all ask without knowing whether a frame has arrived.
    const QMargins margins = WindowFrame::frameMargins(this);
    if (margins == m_frameMargins)
        return;
    // Noted before the resizing below, whose own move events come back to this method and then
    // find nothing new.
    m_frameMargins = margins;
    if (!m_framed && !isMaximized() && !isFullScreen()) {
        // The first real frame: the window takes its design outer size.
        m_framed = true;
        setOuterSizeTwips(designSizeTwips());
    } else {
        // A later change of frame keeps the outer size but works out the minimum inner size again,
        // which depends on the margins.
        setOuterSizeTwips(outerSizeTwips());
    }
    // Needed even if the inner size stays the same and no resize event comes, because the caption
    // height enters the page's size.
    relayout();
}
