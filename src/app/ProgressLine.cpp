#include "ProgressLine.h"

#include "OperationProgress.h"

#include <QApplication>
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
    m_stop->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_stop);
    setVisible(false);

    connect(m_stop, &QPushButton::clicked, &m_progress, &OperationProgress::stopAll);
    connect(&m_progress, &OperationProgress::changed, this, [this] { showProgress(); });
    qApp->installEventFilter(this);
}

void ProgressLine::showProgress()
{
    const bool running = m_progress.isRunning();
    if (running)
        m_text->setText(
            QStringLiteral("已切换 %1/%2").arg(m_progress.done()).arg(m_progress.total()));
    setVisible(running);
}

bool ProgressLine::isEscapeInWindow(QObject *receiver, QEvent *event) const
{
    if (event->type() != QEvent::KeyPress
        || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return false;
    const QWidget *top = window();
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
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    default:
        return false;
    }
    if (!isVisible() || receiver != window()->windowHandle())
        return false;
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    const QWidget *hit = window()->childAt(at);
    return hit && (hit == m_stop || m_stop->isAncestorOf(hit));
}

bool ProgressLine::eventFilter(QObject *watched, QEvent *event)
{
    // Esc while nothing runs goes where it always went.
    if (m_progress.isRunning() && isEscapeInWindow(watched, event)) {
        m_progress.stopAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
