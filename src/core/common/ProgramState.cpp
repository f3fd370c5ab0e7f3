#include "core/common/ProgramState.h"

QString LookupValue;
std::int32_t OnlineState = 0;
QString KeywordText;
