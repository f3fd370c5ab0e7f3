/*
 * The free functions emit through the single Announcer, whose signals the listeners connect to.
 */
#include "gui/platform/Announcer.h"

Announcer& Announcer::instance()
{
    static Announcer announcer;
    return announcer;
}

void Announce(const QString& news) { emit Announcer::instance().announced(news); }

void ReportProblem(const QString& problem) { emit Announcer::instance().problemReported(problem); }
