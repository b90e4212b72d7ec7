/*
 * Each figure is read afresh from one line of /proc/self/status; an unreadable file or a missing
 * line gives 0.
 */
#include "ProcessMemory.h"

#include <QFile>

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in MiB.
double statusMb(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The colon keeps a field name from matching a longer one that begins with it.
        if (line.startsWith(name) && line.mid(name.size()).startsWith(':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

double ProcessMemory::peakResidentMb()
{
    return statusMb("VmHWM");
}

double ProcessMemory::residentMb()
{
    return statusMb("VmRSS");
}
