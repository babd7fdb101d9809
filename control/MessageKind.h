#pragma once

// The kind of a message the screens show, which picks its icon; the controller
// says with each refusal and outcome which kind it is.
constexpr int kMsgResult = 0;
constexpr int kMsgQuestion = 1;
constexpr int kMsgConnection = 2;
