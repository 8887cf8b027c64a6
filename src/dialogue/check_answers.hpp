#pragma once

#include "system/byte_streams.hpp"

namespace qelini {

// --check: runs the dialogue on `input` as a run does, with no file opened.
// The console text is dropped; `output` gets the qel.ini the run would
// write, `errors` the notes on the answers and the end of an input that
// ended early. Returns exit_complete for clean answers, exit_answers_noted
// for complete answers with a note, exit_input_ended for input that ended
// early, exit_output_not_written when `output` refused the records.
int check_answers(ByteSource& input, ByteSink& output, ByteSink& errors);

}  // namespace qelini
