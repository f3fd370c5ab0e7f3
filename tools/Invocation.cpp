/*
 * Output of one line of text, and the readying of a command's first operand, shared by the tool's
 * commands.
 */
#include "Invocation.h"

#include "InputFile.h"

void PrintLine(FILE* stream, const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stream);
}

Status PrepareCommandInput(const Invocation& invocation)
{
    return PrepareInputFile(invocation.operands[0], invocation.inputName, invocation.value(TimeLimitOption));
}
