// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QRadioButton;

// A frame whose title is an option button standing on its top edge: the line
// runs through the middle of the button, which covers it with its background.
class TitleLineFrame : public QWidget
{
public:
    TitleLineFrame(int lineOffset, QWidget *parent) : QWidget(parent), m_lineOffset(lineOffset) { }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_lineOffset;
};

// Makes an option button the title of a frame: it paints its own background
// and is only as wide as its caption, so the frame line resumes after it.
// `place` is the button's rectangle in pixels; its width is not used.
void makeFrameTitle(QRadioButton *button, const QRect &place);
