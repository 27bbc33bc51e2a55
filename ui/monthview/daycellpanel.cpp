// SPDX-License-Identifier: MIT
#include "ui/monthview/daycellpanel.h"

#include "core/calendarmodel.h"
#include "core/fontmapping.h"
#include "print/koyomicell.h"
#include "print/paintersurface.h"
#include "ui/common/twips.h"
#include "ui/monthview/daycellaccessible.h"

#include <QAccessible>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
const QString circleText = QStringLiteral("○");

// The labels' places in a cell, the same in every cell.
struct CellLabels
{
    QRect circle;
    QRect line1;
    QRect line2;
};

QFont circleFont()
{
    return windowFontFor(QStringLiteral("ＭＳ 明朝"), 36);
}

// The memo lines are as tall as a small text line; their font fits that height.
QFont memoLineFont(int lineHeight)
{
    QFont font = windowFontFor(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setPixelSize(std::max(8, lineHeight - 2));
    return font;
}

const CellLabels &cellLabels(const QWidget *cell)
{
    static QHash<QPair<double, double>, CellLabels> byScale;
    const QPair<double, double> scale(Twips::perPixelX(cell), Twips::perPixelY(cell));
    auto found = byScale.constFind(scale);
    if (found == byScale.constEnd()) {
        CellLabels labels;
        labels.circle = Twips::toPixels(0, 0, 855, 735, cell);
        labels.line1 = Twips::toPixels(0, 360, 1035, 195, cell);
        labels.line2 = Twips::toPixels(0, 540, 1035, 195, cell);
        found = byScale.insert(scale, labels);
    }
    return found.value();
}

QLabel *makeLabel(const QString &name, const QRect &geometry, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAutoFillBackground(false);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The circle and the day numbers look the same in every cell, so their ink
// is measured once per font and text rather than in each cell's paint.
QRect tightBox(const QFont &font, const QString &text)
{
    static QHash<QString, QRect> boxes;
    const QString key = font.key() + QChar(u'\n') + text;
    auto found = boxes.constFind(key);
    if (found == boxes.constEnd())
        found = boxes.insert(key, QFontMetrics(font).tightBoundingRect(text));
    return found.value();
}
} // namespace

DayCellPanel::DayCellPanel(int index, QWidget *parent) : QFrame(parent), m_index(index)
{
    setObjectName(QStringLiteral("SSPanel1(%1)").arg(index));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setMouseTracking(true);
    // The month view lets one cell at a time take the focus.
    setFocusPolicy(Qt::NoFocus);
    installDayCellAccessibility();
}

QLabel *DayCellPanel::maru() const
{
    if (!m_maru) {
        m_maru = makeLabel(QStringLiteral("Maru(%1)").arg(m_index), cellLabels(this).circle, circleFont(),
            QColor(255, 0, 0), const_cast<DayCellPanel *>(this));
        m_maru->setText(circleText);
        m_maru->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // Under the memo lines, as if it had been made first.
        m_maru->lower();
        m_maru->hide();
    }
    return m_maru;
}

QLabel *DayCellPanel::memo1() const
{
    if (!m_memo1) {
        m_memo1 = makeMemoLine(1);
        if (m_memo2)
            m_memo1->stackUnder(m_memo2);
    }
    return m_memo1;
}

QLabel *DayCellPanel::memo2() const
{
    if (!m_memo2)
        m_memo2 = makeMemoLine(2);
    return m_memo2;
}

QLabel *DayCellPanel::makeMemoLine(int line) const
{
    const CellLabels &labels = cellLabels(this);
    QLabel *label = makeLabel(QStringLiteral("m%1(%2)").arg(line).arg(m_index), line == 1 ? labels.line1 : labels.line2,
        memoLineFont(labels.line1.height()), Qt::black, const_cast<DayCellPanel *>(this));
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label->setIndent(2);
    label->show();
    return label;
}

void DayCellPanel::setCircleShown(bool shown)
{
    if (shown || m_maru)
        maru()->setVisible(shown);
}

void DayCellPanel::setMemoLines(const QString &line1, const QString &line2)
{
    if (!line1.isEmpty() || m_memo1)
        memo1()->setText(line1);
    if (!line2.isEmpty() || m_memo2)
        memo2()->setText(line2);
}

void DayCellPanel::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void DayCellPanel::setNumberFont(const QFont &font)
{
    if (font == m_numberFont)
        return;
    m_numberFont = font;
    update();
}

int DayCellPanel::numberCentreX() const
{
    const QFont circleFace = circleFont().resolve(font());
    const QRect glyph = tightBox(circleFace, circleText);
    return cellLabels(this).circle.width() - QFontMetrics(circleFace).horizontalAdvance(circleText)
        + glyph.center().x();
}

QFont DayCellPanel::fittedNumberFont(const QFont &font) const
{
    // The widest day number, as on paper; drawn centred on numberCentreX, with
    // its ink no taller than the cell (paint keeps its top inside).
    const QString widest = QStringLiteral("30");
    const QRect inside = contentsRect();
    const int centreX = numberCentreX();
    // How many times too large the number's ink is for the room on each side
    // of its middle and for the cell's height; at most 1 when it fits.
    const auto overflow = [&](const QFont &candidate) {
        const QFontMetrics metrics(candidate);
        const QRect ink = metrics.tightBoundingRect(widest);
        const int left = centreX - metrics.horizontalAdvance(widest) / 2;
        const double leftward = double(centreX - (left + ink.left())) / std::max(1, centreX - inside.left());
        const double rightward = double(left + ink.right() - centreX) / std::max(1, inside.right() - centreX);
        const double upward = double(ink.height()) / std::max(1, inside.height());
        return std::max({ leftward, rightward, upward });
    };
    double factor = overflow(font);
    if (factor <= 1)
        return font;
    // One size for every cell, smaller step by step: glyphs do not shrink in
    // exact proportion to their size.
    QFont fitted = font;
    double size = font.pointSizeF();
    for (int step = 0; step < 32 && factor > 1 && size > 1; ++step) {
        size = std::max(1.0, size / std::max(factor, 1.02));
        fitted.setPointSizeF(size);
        factor = overflow(fitted);
    }
    return fitted;
}

void DayCellPanel::setNumberColour(const QColor &colour)
{
    if (colour == m_numberColour)
        return;
    m_numberColour = colour;
    update();
}

void DayCellPanel::setBackground(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    update();
}

void DayCellPanel::setAccessibleDay(const QString &name, const QString &description, bool holiday)
{
    if (accessibleName() != name)
        setAccessibleName(name);
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    if (holiday != m_holiday) {
        m_holiday = holiday;
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void DayCellPanel::focusInEvent(QFocusEvent *event)
{
    emit focusEntered(m_index);
    update();
    QFrame::focusInEvent(event);
}

void DayCellPanel::focusOutEvent(QFocusEvent *event)
{
    update();
    QFrame::focusOutEvent(event);
}

void DayCellPanel::setKoyomi(const KoyomiDay &day, std::shared_ptr<const KoyomiGridLayout> layout)
{
    const bool same = day == m_koyomiDay && layout == m_koyomiLayout;
    m_koyomiDay = day;
    m_koyomiLayout = std::move(layout);
    if (!same)
        update();
}

namespace {
// Where the cell paints its number and circle, in pixels: the circle label's
// glyph centre, and the number's baseline there (higher where it would reach
// into the first memo line, whose text may start at the line's top).
struct NumberPlace
{
    int centreX = 0;
    int circleCentreY = 0;
    int baseline = 0;
};

NumberPlace numberPlace(const QWidget *cell, int centreX, const QFont &numberFont, const QString &caption)
{
    const CellLabels &labels = cellLabels(cell);
    // The circle label's font as the label has it, resolved against the cell's.
    const QFont circleFace = circleFont().resolve(cell->font());
    const QFontMetrics circle(circleFace);
    const QRect glyph = tightBox(circleFace, circleText);
    NumberPlace place;
    place.centreX = centreX;
    place.circleCentreY = circle.ascent() + glyph.center().y();
    const QRect digits = tightBox(numberFont, caption);
    const int clearOfMemo = labels.line1.top() - 1 - (digits.bottom() - digits.center().y());
    const int centreY = std::max(digits.height() / 2, std::min(place.circleCentreY, clearOfMemo));
    place.baseline = centreY - digits.center().y();
    return place;
}
} // namespace

KoyomiCellShape DayCellPanel::koyomiShape(bool memo1InUse, bool memo2InUse, bool circles) const
{
    const double pixel = 1440.0 / logicalDpiX();
    const QString widest = QStringLiteral("30");
    const NumberPlace place = numberPlace(this, numberCentreX(), m_numberFont, widest);
    const QFontMetrics number(m_numberFont);
    const QRect digits = tightBox(m_numberFont, widest);
    const int numberLeft = place.centreX - number.horizontalAdvance(widest) / 2;
    KoyomiCellShape shape;
    shape.width = width() * pixel;
    shape.height = height() * pixel;
    shape.inset = (lineWidth() + 1) * pixel;
    shape.number = QRectF(numberLeft * pixel, (place.baseline + digits.top()) * pixel,
        number.horizontalAdvance(widest) * pixel, (digits.height() + 1) * pixel);
    const CellLabels &labels = cellLabels(this);
    shape.memoTop = memo1InUse ? labels.line1.top() * pixel
        : memo2InUse           ? labels.line2.top() * pixel
                               : (height() - lineWidth()) * pixel;
    if (circles) {
        const QFont circleFace = circleFont().resolve(font());
        const QRect glyph = tightBox(circleFace, circleText);
        shape.circle
            = KoyomiCircle { QPointF(place.centreX * pixel, place.circleCentreY * pixel), glyph.width() / 2.0 * pixel };
    }
    return shape;
}

void DayCellPanel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        if (hasFocus()) {
            // Drawn under the number and the memo lines, so it hides neither.
            const int inset = lineWidth() + 1;
            QPen pen(palette().color(QPalette::Highlight), 2);
            pen.setJoinStyle(Qt::MiterJoin);
            painter.setPen(pen);
            painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
        painter.setFont(m_numberFont);
        painter.setPen(m_numberColour);
        const NumberPlace place = numberPlace(this, numberCentreX(), m_numberFont, m_caption);
        const QFontMetrics number(m_numberFont);
        painter.drawText(QPoint(place.centreX - number.horizontalAdvance(m_caption) / 2, place.baseline), m_caption);
    }
    if (m_koyomiLayout && m_koyomiLayout->any() && m_koyomiDay.known) {
        // Through the drawing surface, as on paper.
        QPainterSurface surface(this);
        drawKoyomiCell(
            surface, *m_koyomiLayout, 0, 0, 1, m_koyomiDay, m_maru && m_maru->isVisibleTo(this), koyomiColour());
    }
    QFrame::paintEvent(event);
}

void DayCellPanel::enterEvent(QEnterEvent *event)
{
    emit hovered(m_index);
    QFrame::enterEvent(event);
}

void DayCellPanel::mouseMoveEvent(QMouseEvent *event)
{
    emit hovered(m_index);
    QFrame::mouseMoveEvent(event);
}

void DayCellPanel::mousePressEvent(QMouseEvent *event)
{
    emit hovered(m_index);
    emit pressed(m_index);
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    else if (event->button() == Qt::RightButton)
        emit rightPressed(m_index, event->globalPosition().toPoint());
    event->accept();
}

void DayCellPanel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of a double-click has toggled the day already; the
    // second press must not start another click, or the day flips back.
    if (event->button() == Qt::LeftButton) {
        emit hovered(m_index);
        m_leftPressed = false;
        event->accept();
        return;
    }
    mousePressEvent(event);
}

void DayCellPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked(m_index);
    }
    event->accept();
}
