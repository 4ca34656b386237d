// SPDX-License-Identifier: GPL-3.0-or-later
#include "failuretext.h"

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
    return store::explainFailure(*cause);
}

QString failureText(const Error& error) {
    const QString explanation = failureExplanation(error);
    return explanation.isEmpty() ? error.message() : error.message() + u'\n' + explanation;
}

} // namespace velmora::tool
