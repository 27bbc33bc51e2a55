// SPDX-License-Identifier: MIT
#include "ui/common/titlelineframe.h"

#include <QPainter>
#include <QRadioButton>
#include <qdrawutil.h>

void TitleLineFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An etched line, as a frame without a caption of its own is drawn.
    qDrawShadeRect(&painter, rect().adjusted(0, m_lineOffset, 0, 0), palette(), true, 1, 0);
}

void makeFrameTitle(QRadioButton *button, const QRect &place)
{
    button->setAutoFillBackground(true);
    button->setGeometry(place.x(), place.y(), button->sizeHint().width(), place.height());
    button->raise();
}
