#include "shell/RunStartup.h"

#include "platform/forms.h"
#include "shell/MDI.h"

void RunStartup()
{
    forms::form<MDI>().show();
}
