#pragma once

#include "KeypadPanel.h"
#include "PtyLinks.h"
#include "RecordingPrompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

// The real keypad tab in a bare main window, over links on a pty (and a local TCP peer for
// the tests that want both wires), with recording prompts and the hot-key service the test
// chooses. The main window (and with it the tab) goes before the service, the service before
// the links.
template<typename Service> struct KeypadRig final : WiredLinks
{
    RecordingPrompts prompts;
    std::unique_ptr<Service> service;
    std::unique_ptr<QWidget> mainWindow = std::make_unique<QWidget>();
    KeypadPanel *panel = nullptr;

    explicit KeypadRig(std::unique_ptr<Service> hotKeys = std::make_unique<Service>())
        : service(std::move(hotKeys))
    {
    }

    // Connects the TCP link and waits until the peer has taken the connection.
    bool connectTcpPeer()
    {
        return connectTcp() && QTest::qWaitFor([this] { return peer.hasClient(); }, 5000);
    }

    // The keypad tab in the main window, over the service; not shown yet.
    KeypadPanel *makePanel()
    {
        panel = new KeypadPanel(links, prompts, *service, mainWindow.get(), mainWindow.get());
        return panel;
    }
    // The same, with the main window shown.
    KeypadPanel *showPanel()
    {
        makePanel();
        mainWindow->show();
        return panel;
    }

    // The tab's own controls, by the objectNames the settings know them by.
    QCheckBox *chk3() const { return panel->findChild<QCheckBox *>(QStringLiteral("chk3")); }
    // Built when the tab is first shown.
    QLabel *panel3() const { return panel->findChild<QLabel *>(QStringLiteral("Panel3")); }
    // What Panel3 shows, also while the keypad is not built.
    QString displayText() const { return panel->displayText(); }
    QLabel *notice() const { return panel->findChild<QLabel *>(QStringLiteral("chk3Notice")); }
};
