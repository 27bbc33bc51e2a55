// SPDX-License-Identifier: MIT
#include "ui/options/colourswatch.h"

#include "core/colourvalue.h"

#include <QMouseEvent>

ColourSwatch::ColourSwatch(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    showValue();
}

void ColourSwatch::setValue(qint32 value)
{
    m_value = value;
    showValue();
}

QColor ColourSwatch::colour() const
{
    return ColourValue::toColor(m_value);
}

void ColourSwatch::showValue()
{
    QPalette p = palette();
    // A greyed swatch still shows its colour; the frame around it says it is off.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::Window, colour());
    setPalette(p);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_clicked)
        m_clicked();
}
