#include "Invocation.h"

#include "InputFile.h"

void printLine(FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

Status prepareInput(const Invocation& invocation)
{
    return PrepareInputFile(invocation.operands[0], invocation.inputName, invocation.value(TimeLimitOption));
}
