// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>

#include "koyomi/koyomi.h"
#include "print/koyomicell.h"

#include <memory>

class QLabel;

// One day cell of the month view: a raised panel whose caption is the day
// number, with the holiday circle and the two memo lines on it. Its labels let
// the mouse through, so the whole cell answers the mouse alike.
class DayCellPanel : public QFrame
{
    Q_OBJECT

public:
    DayCellPanel(int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    QString caption() const { return m_caption; }
    QFont numberFont() const { return m_numberFont; }
    QColor numberColour() const { return m_numberColour; }
    QColor background() const { return m_background; }

    void setCaption(const QString &caption);
    void setNumberFont(const QFont &font);
    // The font, made smaller where its widest number would not fit inside the
    // cell where the cell draws it; a font that fits comes back as it is.
    QFont fittedNumberFont(const QFont &font) const;
    void setNumberColour(const QColor &colour);
    void setBackground(const QColor &colour);
    // The old calendar's items of the day, at the places the grid's layout
    // gives every cell; nothing without a layout.
    void setKoyomi(const KoyomiDay &day, std::shared_ptr<const KoyomiGridLayout> layout);
    KoyomiDay koyomiDay() const { return m_koyomiDay; }
    // The cell as the old calendar's layout sees it, in twips: the widest
    // number as the cell paints it, the memo labels that some cell of the grid
    // uses, and the circle where one may show.
    KoyomiCellShape koyomiShape(bool memo1InUse, bool memo2InUse, bool circles) const;

    // The day as a screen reader tells it; holiday is the day's mark.
    void setAccessibleDay(const QString &name, const QString &description, bool holiday);
    bool isHoliday() const { return m_holiday; }

    // The holiday circle and the two memo lines. A cell has its labels made
    // when they first show something (or are asked for), so that the view's
    // start makes a few labels, not 126 of which most stay hidden or empty.
    // A label made late must stay equal to one made at the start: the same
    // name, place, font and colour, and the same stacking (the circle under
    // both memo lines, line 1 under line 2). TestMonthView's circlesAndMemos
    // and circleComesUnderTheMemoLines pin this.
    void setCircleShown(bool shown);
    void setMemoLines(const QString &line1, const QString &line2);
    QLabel *maru() const;
    QLabel *memo1() const;
    QLabel *memo2() const;

signals:
    void hovered(int index);
    void clicked(int index);
    void rightPressed(int index, const QPoint &globalPosition);
    // Any button went down on the cell.
    void pressed(int index);
    void focusEntered(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QLabel *makeMemoLine(int line) const;
    // Where the day number's middle stands across the cell: the holiday circle's.
    int numberCentreX() const;

    const int m_index;
    QString m_caption;
    QFont m_numberFont;
    QColor m_numberColour;
    QColor m_background;
    bool m_leftPressed = false;
    bool m_holiday = false;
    KoyomiDay m_koyomiDay;
    std::shared_ptr<const KoyomiGridLayout> m_koyomiLayout;
    mutable QLabel *m_maru = nullptr;
    mutable QLabel *m_memo1 = nullptr;
    mutable QLabel *m_memo2 = nullptr;
};
