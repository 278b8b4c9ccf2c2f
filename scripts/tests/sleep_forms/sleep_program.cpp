#include <QProcess>
#include <QString>
#include <QStringList>

// The sleep program run for two seconds, no shell in between.
int RunsTheSleepProgram() { return QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("2")}); }
