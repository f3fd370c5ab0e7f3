/*
 * The single shared lookup address, which stays empty until a handler sets it.
 */
#include "views/LookupValue.h"

QString LookupValue;
