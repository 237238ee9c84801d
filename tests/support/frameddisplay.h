#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <csignal>
#include <sys/prctl.h>

// Generous: a loaded machine may take its time to map and frame a window.
inline constexpr int kFrameTimeoutMs = 30000;

// Xvfb on a display number it picks itself, and openbox on that display.
// Both are ready when start() returns true and end with this object (or with
// the test process, should it crash).
class FramedDisplay
{
public:
    ~FramedDisplay()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(10000);
        }
    }

    bool start(QString *error)
    {
        // The server writes its display number to stdout once it accepts clients.
        static const QRegularExpression displayNumber(QStringLiteral("^\\d+$"));
        const QString number = startAndReadUntil(
            m_server, QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp")},
            QProcessEnvironment::systemEnvironment(), displayNumber);
        if (number.isEmpty()) {
            *error = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_name = u':' + number;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        // openbox runs its start-up command once it manages the screen; its
        // own messages come on the same channel.
        static const QRegularExpression managing(QStringLiteral("^managing$"));
        const QString ready =
            startAndReadUntil(m_windowManager, QStringLiteral("openbox"),
                              {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                               QStringLiteral("echo managing")},
                              environment, managing);
        if (ready.isEmpty()) {
            *error = QStringLiteral("openbox did not start");
            return false;
        }
        return true;
    }

    QString name() const { return m_name; }

private:
    // Starts the program and returns the first line of its output that
    // matches ("" if it ends or falls silent first).
    static QString startAndReadUntil(QProcess &process, const QString &program,
                                     const QStringList &arguments,
                                     const QProcessEnvironment &environment,
                                     const QRegularExpression &wanted)
    {
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForStarted(kFrameTimeoutMs))
            return {};
        for (;;) {
            while (!process.canReadLine()) {
                if (!process.waitForReadyRead(kFrameTimeoutMs))
                    return {};
            }
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (wanted.match(line).hasMatch())
                return line;
            qInfo("%s: %s", qPrintable(program), qPrintable(line));
        }
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
};
