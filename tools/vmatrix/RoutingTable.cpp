/*
 * Stores one input number per output for each layer, at index output - 1, and overwrites only the
 * layers asked for.
 */
#include "RoutingTable.h"

#include <QtGlobal>

RoutingTable::RoutingTable(int inputs, int outputs)
    : m_inputs(inputs)
    , m_video(outputs, 0)
    , m_audio(outputs, 0)
{
}

void RoutingTable::connect(int input, int output, bool video, bool audio)
{
    Q_ASSERT(hasInput(input) && hasOutput(output));
    if (video)
        m_video[output - 1] = input;
    if (audio)
        m_audio[output - 1] = input;
}
