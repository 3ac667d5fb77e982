#pragma once

#include <QVector>

// What each output of the matrix shows: the input on its video layer and the input on its
// audio layer, 0 while nothing has been switched there.
class RoutingTable final
{
public:
    RoutingTable(int inputs, int outputs);

    int inputCount() const { return m_inputs; }
    int outputCount() const { return m_video.size(); }
    bool hasInput(int input) const { return input >= 1 && input <= m_inputs; }
    bool hasOutput(int output) const { return output >= 1 && output <= outputCount(); }

    // Both numbers must exist (hasInput, hasOutput); the layers not named stay as they were.
    void connect(int input, int output, bool video, bool audio);

    int videoOf(int output) const { return m_video.at(output - 1); }
    int audioOf(int output) const { return m_audio.at(output - 1); }

private:
    int m_inputs;
    QVector<int> m_video;
    QVector<int> m_audio;
};
