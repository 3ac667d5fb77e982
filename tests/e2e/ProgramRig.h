#pragma once

#include "ChildProcess.h"
#include "MatrixProcess.h"
#include "XSession.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

// One run of the real program as a user meets it: its own display, the virtual matrix on
// both links, a copy of the executable in a folder that holds the settings the test wrote,
// and the positions of its controls, so that the test can press, drag and type.
class ProgramRig final
{
public:
    ProgramRig();
    ~ProgramRig();

    // Arguments of the virtual matrix instead of its key=value output (before prepare()).
    void setMatrixArguments(const QStringList &arguments) { m_matrixArguments = arguments; }
    // Drops the test defaults below: the program starts as at its first start, with only the
    // links' settings written.
    void clearSettings() { m_settings.clear(); }
    // Xvfb and the virtual matrix; false with the reason in *error.
    bool prepare(QString *error);
    // An entry of Config, ConfigVGA or Save written before the program starts. The defaults:
    // the serial port is the matrix's link, the network address its TCP port, a 4 x 4 grid,
    // an interval of 50 ms and the first tab.
    void setSetting(const QString &file, const QString &section, const QString &key,
                    const QString &value);
    // Starts the program and waits for its main window; false with the reason in *error.
    bool startProgram(QString *error);
    // Starts a further copy from the same folder (it is expected to end by itself); null
    // when it could not be started.
    std::unique_ptr<ChildProcess> startAnotherCopy();

    XSession &x() { return m_x; }
    MatrixProcess &matrix() { return m_matrix; }
    ChildProcess &program() { return *m_program; }
    bool hasProgram() const { return m_program != nullptr; }
    quint32 window() const { return m_window; }
    QString folder() const { return m_folder.path(); }
    // A settings value as the program stored it (GBK decoded), or `fallback`.
    QString storedValue(const QString &file, const QString &section, const QString &key,
                        const QString &fallback = QString()) const;
    QByteArray fileBytes(const QString &file) const;

    // The screen point at the centre of a control ("BtnGoon", "tab2", "cell1_3").
    QPoint centre(const QString &control) const;
    bool hasControl(const QString &control) const { return m_controls.contains(control); }
    void click(const QString &control);
    // Press on one grid cell, release on another; the input menu then opens at the pointer.
    void dragCells(int fromColumn, int fromRow, int toColumn, int toRow);
    // Picks input n in the open input menu with the keyboard; false when no menu opened.
    bool chooseInput(int n);
    // "打开网络" and wait until the matrix sees the connection.
    bool connectNetwork();

private:
    void writeSettings(const QString &folder, const QString &portPath) const;
    bool mapControls(const QString &size, QString *error);

    QTemporaryDir m_folder;
    QTemporaryDir m_mapFolder;
    XSession m_x;
    MatrixProcess m_matrix;
    std::unique_ptr<ChildProcess> m_program;
    QString m_programPath;
    QString m_mapperPath;
    QString m_linkPath;
    QStringList m_matrixArguments;
    // file -> section -> key -> value
    QMap<QString, QMap<QString, QMap<QString, QString>>> m_settings;
    QHash<QString, QRect> m_controls;
    quint32 m_window = 0;
    QPoint m_origin;
};

// Where the executables under test are: the build's own, unless the environment says otherwise.
QString e2eExecutable(const char *variable);
