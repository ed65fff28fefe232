#pragma once

#include "IfMsgSocketObserver.h"
#include "IfPtzPanoramaCreatorObserver.h"
#include "QCoreTask.h"
#include "QIfPtr.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class IfApp;
class IfCmdLine;
class IfMsgSocket;
class IfMsgSocketFactory;
class IfSettings;
class IfTaskScheduler;
class QDecoder;
class QFrameResizer;
class QOvraConnection;
class QPtzPanoramaCreator;
struct QOvraServerItem;

// Builds the panorama of one PTZ camera: drives the camera through a grid of
// pan and tilt positions over the server connection, takes the first usable
// picture of the camera after each move over a connection of its own, blends
// the pictures and keeps the result in the global settings group
// "PtzPanorama_<device>_<camera>" (dots of the device name as "_").
//
// A creation ends as failed when its login is refused, its connection fails
// or it outlasts the option "ptzPanoramaCreator.timeout" (seconds); the
// stored image then stays as it was.
//
// Everything runs on the network thread; no lock is taken.
class QOvraPtzPanoramaCreatorObserver final : public IfPtzPanoramaCreatorObserver, public IfMsgSocketObserver
{
    Q_DISABLE_COPY(QOvraPtzPanoramaCreatorObserver)

public:
    static constexpr int kDefaultColumns = 11;
    static constexpr int kDefaultRows = 5;
    static constexpr int kDefaultWidth = 2048;
    static constexpr int kDefaultHeight = 512;
    static constexpr double kDefaultFramesPerWidth = 7.0;
    static constexpr double kDefaultFramesPerHeight = 3.5;
    // Waits before the first picture and before each further one; the options
    // "ptzPanoramaCreator.firstWait" and "ptzPanoramaCreator.nextWait" (ms)
    // override them.
    static constexpr qint64 kFirstWaitMs = 5000;
    static constexpr qint64 kNextWaitMs = 2500;
    static constexpr int kDefaultTimeoutSeconds = 600;

    // `loginItem` and `connection` must outlive the observer.
    QOvraPtzPanoramaCreatorObserver(IfApp* app, IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets,
                                    const QOvraServerItem& loginItem, QOvraConnection* connection, int camera,
                                    const QString& deviceName);
    ~QOvraPtzPanoramaCreatorObserver() override;

    void create(int columns, int rows, int width, int height) override;
    bool isIdle() override;
    QImage image(int width, int height) override;

    void onData(int socketId, quint32 type, const void* data, quint32 length) override;
    void onState(int socketId, int state) override;

    QString imageName() const { return m_imageName; }

    // A panorama option of the command line that is a count or a ratio: a
    // value below 1 or not a number, which would divide by zero, gives
    // `defaultValue` (logged once per option and value in the process).
    static double positiveOption(IfApp* app, const QString& name, double defaultValue);
    // The same for the whole-number options (the step counts, the panorama size).
    static int positiveIntOption(IfApp* app, const QString& name, int defaultValue);
    // The panorama's width ("ptzPanoramaCreator.cx") and height
    // ("ptzPanoramaCreator.cy") as the camera control reads them: as
    // positiveIntOption does, but no larger than the largest picture the
    // settings check takes back from the file it is stored in
    // (StoredImageCheck), which a larger value gives (logged once per option
    // and value in the process).
    static int panoramaWidthOption(IfApp* app);
    static int panoramaHeightOption(IfApp* app);
    // The share of the panorama that half a picture covers, in thousandths,
    // for the option that counts the pictures across one side (read as
    // positiveOption reads it, then rounded to the nearest whole number).
    static int halfPictureCorrection(IfApp* app, const QString& name, double defaultValue);

private:
    void setCapture();
    void onFrame(const uchar* data, quint32 length);
    void moveTo(int column, int row);
    void showPictures();
    void finish();
    void fail(const QString& reason);
    void onTimeout();
    void endCreation();
    void closeSocket();
    void addLog(const QString& text);
    QString timeoutOptionName() const;

    QImage m_image;
    QByteArray m_pixels;
    IfApp* m_app;
    IfMsgSocketFactory* m_sockets;
    QIfPtr<IfMsgSocket> m_socket;
    QIfPtr<IfSettings> m_settings;
    const QOvraServerItem& m_loginItem;
    QOvraConnection* m_connection;
    std::unique_ptr<QPtzPanoramaCreator> m_creator;
    std::unique_ptr<QDecoder> m_decoder;
    std::unique_ptr<QFrameResizer> m_resizer;
    QString m_imageName;
    int m_camera;
    bool m_idle = true;
    QCoreTask m_captureTask;
    int m_width = 0;
    int m_height = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_column = 0;
    int m_row = 0;
    double m_panStep = 0.0;
    double m_tiltStep = 0.0;
    double m_widthRatio = 0.0;
    double m_heightRatio = 0.0;
    bool m_capture = false;
    qint64 m_firstWaitMs = kFirstWaitMs;
    qint64 m_nextWaitMs = kNextWaitMs;
    QCoreTask m_timeoutTask;
};
