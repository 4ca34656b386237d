#include "ui/itemtexts.h"

namespace velmora::ui {

int ItemTexts::findPrefix(QStringView prefix) const {
    for (int i = 0; i < count(); ++i) {
        if (text(i).startsWith(prefix, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

} // namespace velmora::ui
