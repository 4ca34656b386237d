// SPDX-License-Identifier: GPL-3.0-or-later
#include "failuretext.h"

#include "advice/advice.h"
#include "common/localpath.h"
#include "store/failureexplanation.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

bool inRussian = false;

} // namespace

void setExplainingInRussian(bool on) {
    inRussian = on;
}

QString failureExplanation(const Error& error) {
    const FailureCause* cause = error.innermostCause();
    // The table names the file; a cause that knows none is left to its message.
    if (!inRussian || cause == nullptr || cause->file.isEmpty()) {
        return {};
    }
    // Named as the tool's other messages name paths; the folder is asked about by its real name.
    FailureCause shown = *cause;
    shown.file = shownPath(cause->file);
    return store::explainFailure(shown, store::folderAccessOf(cause->file));
}

QString failureText(const Error& error) {
    const QString message = advice::advisedMessage(error);
    const QString explanation = failureExplanation(error);
    return explanation.isEmpty() ? message : message + u'\n' + explanation;
}

} // namespace velmora::tool
