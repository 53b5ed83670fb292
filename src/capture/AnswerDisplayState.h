#pragma once

namespace brivane::capture {

// What the answer view's content area shows: the progress indicator, the error view or the answer.
enum class AnswerDisplayState { loading, failed, answer };

} // namespace brivane::capture
