/*
 * Blanks a row's picture and name; its other fields keep their values.
 */
#include "lobby/Leader_Board_Row.h"

#include "common/IMGLoader.h"
#include "platform/Widgets.h"

void Leader_Board_Row::Reset() {
    if (PP)
        PP->Clear();
    if (Name)
        Name->text.clear();
}
