/*
 * Checks the built-in reminder chime and how resource names resolve. The chime must resolve to a
 * readable WAV file whose header says PCM and whose length lies between 0.2 and 3 seconds. Only
 * plain names of bundled sounds may resolve.
 */
#include "platform/notify/ReminderSound.hpp"

#include <gtest/gtest.h>

#include <QAudioFormat>
#include <QFile>
#include <QtEndian>

namespace {

TEST(ReminderSoundTest, TheReminderChimeIsAShortPcmWaveBuiltIn) {
    std::string path = notify::ReminderSound::resourcePath("dd3.wav");
    ASSERT_EQ(path, ":/sounds/dd3.wav");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(header + 20), 1);  // PCM
    quint32 byteRate = qFromLittleEndian<quint32>(header + 28);
    ASSERT_GT(byteRate, 0u);
    // Everything after the 44-byte header counts as sample data; e.g. 88,244 bytes at 44,100 bytes
    // per second gives (88,244 - 44) / 44,100 = 2.0 seconds.
    double seconds = double(bytes.size() - 44) / byteRate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 3.0);
}

TEST(ReminderSoundTest, OnlyPlainNamesOfBuiltInSoundsAreFound) {
    for (const char* name : {"", "missing.wav", "../sounds/dd3.wav", "sounds/dd3.wav", ".."})
        EXPECT_EQ(notify::ReminderSound::resourcePath(name), "") << name;
}

}  // namespace
