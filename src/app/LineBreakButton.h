#pragma once

#include <QPushButton>

// A push button whose caption breaks its line at a carriage return, as the window texts of
// this program are written ("EDIE\r编辑" is two lines). Qt would draw the CR as a blank; the
// caption itself keeps the CR, so text() is the caption as written.
class LineBreakButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit LineBreakButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText() const;
};
