/*
 * Builds the whole strip in one constructor: it makes the panels and buttons, wraps each of the
 * two buttons in a small titled group, and lays everything out left to right in one row. Every
 * widget ends up owned by the strip or by one of its groups, so deleting the strip deletes them
 * all.
 */
#include "ControlStrip.h"

#include "LinkPanel.h"
#include "ProfileBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QGroupBox *buttonGroup(const QString &name, const QString &title, QPushButton *button,
                       QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setFixedWidth(104);
    auto *layout = new QVBoxLayout(group);
    button->setParent(group);
    button->setMinimumHeight(40);
    layout->addWidget(button);
    return group;
}

// The button is returned without a parent; buttonGroup must take it over, or nothing would delete
// it.
QPushButton *namedButton(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    return b;
}
} // namespace

ControlStrip::ControlStrip(Links &links, Prompts &prompts, IniFile &config,
                           DigitKeyFilter &keyFilter, QWidget *parent)
    : QGroupBox(QStringLiteral("修改显示属性"), parent)
    , m_linkPanel(new LinkPanel(links, prompts, config, this))
    , m_sdBox(new ProfileBox(MatrixProfile::Kind::SD, keyFilter, this))
    , m_hdBox(new ProfileBox(MatrixProfile::Kind::HD, keyFilter, this))
    , m_displayNamesButton(namedButton(QStringLiteral("Button1"), QStringLiteral("设置●●●")))
    , m_logButton(namedButton(QStringLiteral("btn2"), QStringLiteral("打开")))
{
    setObjectName(QStringLiteral("GroupBox1"));
    setFixedHeight(113);
    m_sdBox->hide(); // the SD settings stay hidden for the whole run

    QGroupBox *names = buttonGroup(QStringLiteral("GroupBox6"), QStringLiteral("修改显示属性"),
                                   m_displayNamesButton, this);
    // The profiles' template flags live in two check boxes nobody sees.
    m_checkCode = new QCheckBox(QStringLiteral("CheckCode"), names);
    m_checkCode->setObjectName(QStringLiteral("CheckCode"));
    m_checkCodeV = new QCheckBox(QStringLiteral("CheckCodeV"), names);
    m_checkCodeV->setObjectName(QStringLiteral("CheckCodeV"));
    // These boxes are children of the group but not in its layout, so without hide() they would
    // appear in its corner with the strip.
    for (QCheckBox *c : {m_checkCode, m_checkCodeV}) {
        c->setChecked(true);
        c->hide();
    }
    QGroupBox *assistant
        = buttonGroup(QStringLiteral("grp7"), QStringLiteral("中控指令&&助手"), m_logButton, this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 4);
    row->setSpacing(6);
    row->addWidget(m_linkPanel);
    // A hidden widget takes no room in a box layout, so the HD box follows the link panel
    // directly.
    row->addWidget(m_sdBox);
    row->addWidget(m_hdBox);
    row->addWidget(names);
    row->addWidget(assistant);
    row->addStretch(1);
}
