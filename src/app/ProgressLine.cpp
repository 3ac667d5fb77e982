/*
 * Shows the count of a running operation and turns the stop button or Esc into stopAll(). The
 * changed signal of OperationProgress drives showProgress(), which updates the text and shows or
 * hides the line. Esc is caught by an event filter on the whole application, so it works whichever
 * widget of the window has the focus. isStopInput() is a pure test that stops nothing itself; it
 * shares the Esc check with the filter so that both agree on what counts.
 */
#include "ProgressLine.h"

#include "OperationProgress.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

ProgressLine::ProgressLine(OperationProgress &progress, QWidget *parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_text(new QLabel(this))
    , m_stop(new QPushButton(QStringLiteral("停止"), this))
{
    setObjectName(QStringLiteral("ProgressLine"));
    m_text->setObjectName(QStringLiteral("ProgressText"));
    m_stop->setObjectName(QStringLiteral("ProgressStop"));
    // A click on the button leaves the keyboard focus where it was.
    m_stop->setFocusPolicy(Qt::NoFocus);
    // The line sits beside the tabs; a button of the usual minimum width would push the
    // last tab behind the tab bar's scroll arrows.
    m_stop->setFixedWidth(m_stop->fontMetrics().horizontalAdvance(m_stop->text()) + 24);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_text);
    layout->addStretch(1);
    layout->addWidget(m_stop);
    setVisible(false);

    connect(m_stop, &QPushButton::clicked, &m_progress, &OperationProgress::stopAll);
    connect(&m_progress, &OperationProgress::changed, this, [this] { showProgress(); });
    // On the application object the filter sees the events of all its objects, other windows
    // included, hence the window check in isEscapeInWindow().
    qApp->installEventFilter(this);
}

namespace {
QString progressText(const QString &done, const QString &total)
{
    return QStringLiteral("已切换 %1/%2").arg(done, total);
}
} // namespace

void ProgressLine::showProgress()
{
    const bool running = m_progress.isRunning();
    if (running) {
        // Must come before the real text is set, since it may leave its measuring text in the
        // label.
        fitTextTo(m_progress.total());
        m_text->setText(
            progressText(QString::number(m_progress.done()), QString::number(m_progress.total())));
    }
    setVisible(running);
}

void ProgressLine::fitTextTo(int total)
{
    // A label whose size hint follows its text makes the whole window lay itself out again
    // at every output. The count is as wide as the total's digits at their widest.
    if (total == m_fittedTotal)
        return;
    m_fittedTotal = total;
    const QFontMetrics metrics = m_text->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d) {
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    }
    // The done count has no more digits than the total. If 8 is the widest digit, a total of 16 is
    // measured as "88/88", which leaves room for every count up to 16/16.
    const QString digits(QString::number(total).size(), widest);
    m_text->setText(progressText(digits, digits));
    m_text->setFixedSize(m_text->sizeHint() + QSize(metrics.averageCharWidth(), 0));
}

bool ProgressLine::isEscapeInWindow(QObject *receiver, QEvent *event) const
{
    // The type is tested first because the cast is valid for key events only.
    if (event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    const QWidget *top = window();
    // Qt delivers a key to the native window first and then to the focus widget, so the receiver
    // can be either. A dialog is a window of its own and does not match.
    if (receiver == top->windowHandle())
        return true;
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    return widget && widget->window() == top;
}

bool ProgressLine::isStopInput(QObject *receiver, QEvent *event) const
{
    if (!m_progress.isRunning())
        return false;
    if (isEscapeInWindow(receiver, event))
        return true;
    switch (event->type()) {
    // Press, release and move are all let through because the button needs the whole sequence to
    // register a click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    // Only the native window's event will do: its position is relative to the window, which is
    // what childAt() below expects.
    if (!isVisible() || receiver != window()->windowHandle())
        return false;
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    const QWidget *hit = window()->childAt(at);
    // `hit` is null where no child widget lies under the pointer.
    return hit && (hit == m_stop || m_stop->isAncestorOf(hit));
}

bool ProgressLine::eventFilter(QObject *watched, QEvent *event)
{
    // Esc while nothing runs goes where it always went.
    if (m_progress.isRunning() && isEscapeInWindow(watched, event)) {
        m_progress.stopAll();
        // Consumes the key, so the Esc that stops an operation does not also act on the focused
        // widget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
