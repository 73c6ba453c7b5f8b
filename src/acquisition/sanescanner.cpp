/*
 * Wraps the SANE scanner library for the window. TSaneScanner's public calls post requests to a
 * TSaneWorker that lives on its own thread, so every SANE call runs there and never blocks the
 * caller. The worker answers by queuing lambdas back to the owner's thread, which emit
 * DevicesListed, Opened, OptionsChanged, OptionFailed or Scanned, each guarded by a QPointer. The
 * worker keeps the open handle and its latest option list, and Write refreshes that list after
 * every accepted change. Cancelling goes through a shared atomic flag that the worker polls
 * between reads, because a busy Scan takes no queued calls.
 */
#include "acquisition/sanescanner.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcSane, "quillora.acquisition.sane", QtWarningMsg)

QString TScanDevice::Label() const
{
    // Vendor and model are joined and trimmed, falling back to the device name when both are
    // blank, and a type is added in parentheses. Example: blank vendor and model, name "test:0"
    // and type "virtual device" give "test:0 (virtual device)".
    QString label = (vendor + QLatin1Char(' ') + model).trimmed();
    if (label.isEmpty())
        label = name;
    if (!type.isEmpty())
        label += QStringLiteral(" (") + type + QLatin1Char(')');
    return label;
}

// Lives on its own thread; every member runs there.
class TSaneWorker : public QObject {
public:
    // The owner is used only as the target of queued answers and is never called directly from
    // this thread.
    explicit TSaneWorker(TSaneScanner *owner, std::atomic<bool> *cancel) : m_owner(owner), m_cancel(cancel) {}
    // Deleting the worker on its own thread closes any open device and ends SANE there.
    ~TSaneWorker() override { Shutdown(); }

    template <typename F>
    void Answer(F f)
    {
        // Queued, so f runs later on the owner's thread, in the order the answers were made.
        QMetaObject::invokeMethod(m_owner, f, Qt::QueuedConnection);
    }

    bool Init(QString *error)
    {
        // sane_init runs once per worker; every later request reuses it until Shutdown.
        if (m_initialised)
            return true;
        SANE_Int version = 0;
        const SANE_Status status = sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD) {
            *error = QString::fromUtf8(sane_strstatus(status));
            return false;
        }
        m_initialised = true;
        return true;
    }

    void Shutdown()
    {
        CloseDevice();
        // sane_exit is called only to pair with a successful sane_init.
        if (m_initialised)
            sane_exit();
        m_initialised = false;
    }

    void CloseDevice()
    {
        if (m_handle)
            sane_close(m_handle);
        // Cleared so that a later CloseDevice or Shutdown does not close the handle twice.
        m_handle = nullptr;
    }

    void ListDevices()
    {
        QString error;
        QList<TScanDevice> devices;
        const SANE_Device **list = nullptr;
        if (Init(&error)) {
            // SANE_FALSE asks for network devices as well as local ones. The loop stops at the
            // list's terminating null entry and skips a null list.
            const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
            if (status != SANE_STATUS_GOOD)
                error = QString::fromUtf8(sane_strstatus(status));
            for (int i = 0; list && list[i]; ++i) {
                devices.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                                QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
            }
        }
        // The answer carries copies of the results; the QPointer drops the answer if the scanner
        // is gone when it arrives.
        QPointer<TSaneScanner> owner = m_owner;
        Answer([owner, devices, error] {
            if (owner)
                emit owner->DevicesListed(devices, error);
        });
    }

    void Open(const QString &device)
    {
        // Any device opened before is closed first, so the worker holds at most one handle.
        CloseDevice();
        QString error;
        if (Init(&error)) {
            const SANE_Status status = sane_open(device.toUtf8().constData(), &m_handle);
            if (status != SANE_STATUS_GOOD) {
                // Reset so that a failed open leaves no handle for later requests.
                m_handle = nullptr;
                error = QString::fromUtf8(sane_strstatus(status));
            }
        }
        QPointer<TSaneScanner> owner = m_owner;
        Answer([owner, device, error] {
            if (owner)
                emit owner->Opened(device, error);
        });
        // Opened is queued before OptionsChanged, so the owner sees the device opened first and
        // then its options.
        if (m_handle)
            SendOptions();
    }

    QList<TScanOption> ReadOptions()
    {
        QList<TScanOption> options;
        if (!m_handle)
            return options;
        SANE_Int count = 0;
        // Option 0 holds the number of options, itself included, so the real options run from 1 to
        // count - 1.
        if (sane_control_option(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
            return options;
        for (int i = 1; i < count; ++i) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, i);
            if (!d)
                continue;
            TScanOption o;
            o.index = i;
            o.name = QString::fromUtf8(d->name ? d->name : "");
            o.title = QString::fromUtf8(d->title ? d->title : "");
            o.description = QString::fromUtf8(d->desc ? d->desc : "");
            o.unit = d->unit;
            o.active = SANE_OPTION_IS_ACTIVE(d->cap);
            o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
            o.advanced = (d->cap & SANE_CAP_ADVANCED) != 0;
            switch (d->type) {
            case SANE_TYPE_BOOL: o.kind = TScanOption::Bool; break;
            case SANE_TYPE_INT: o.kind = TScanOption::Int; break;
            case SANE_TYPE_FIXED: o.kind = TScanOption::Fixed; break;
            case SANE_TYPE_STRING: o.kind = TScanOption::String; break;
            case SANE_TYPE_BUTTON: o.kind = TScanOption::Button; break;
            default: o.kind = TScanOption::Group; break;
            }
            const bool numeric = o.kind == TScanOption::Int || o.kind == TScanOption::Fixed;
            // Fixed words are SANE fixed-point numbers and are unfixed to doubles; Int words are
            // used as they are.
            const auto number = [&o](SANE_Word w) {
                return o.kind == TScanOption::Fixed ? SANE_UNFIX(w) : double(w);
            };
            if (numeric || o.kind == TScanOption::Bool)
                o.count = std::max<int>(1, d->size / int(sizeof(SANE_Word)));
            if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
                o.constraint = TScanOption::Range;
                o.min = number(d->constraint.range->min);
                o.max = number(d->constraint.range->max);
                o.quant = number(d->constraint.range->quant);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
                o.constraint = TScanOption::WordList;
                // A word list's first entry is its length, so the values are read from index 1 up
                // to that length.
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.words << number(d->constraint.word_list[k]);
            } else if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST && d->constraint.string_list) {
                o.constraint = TScanOption::StringList;
                for (int k = 0; d->constraint.string_list[k]; ++k)
                    o.strings << QString::fromUtf8(d->constraint.string_list[k]);
            }
            if (o.active && o.kind != TScanOption::Button && o.kind != TScanOption::Group && d->size > 0) {
                // One byte more than the option's size, zeroed, so a string value always ends with
                // a null byte.
                std::vector<char> buffer(size_t(d->size) + 1, 0);
                if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) ==
                    SANE_STATUS_GOOD) {
                    SANE_Word word = 0;
                    // Numeric and Bool options keep only their first word, so a multi-value option
                    // shows just that one value.
                    std::memcpy(&word, buffer.data(), std::min<size_t>(sizeof word, buffer.size()));
                    if (o.kind == TScanOption::Bool)
                        o.value = word != 0;
                    else if (o.kind == TScanOption::Int)
                        o.value = int(word);
                    else if (o.kind == TScanOption::Fixed)
                        o.value = SANE_UNFIX(word);
                    else
                        o.value = QString::fromUtf8(buffer.data());
                }
            }
            // Inactive options and options whose value cannot be read are still listed, with an
            // empty value.
            options.append(o);
        }
        return options;
    }

    void SendOptions()
    {
        const QList<TScanOption> options = ReadOptions();
        // Kept for Write, Area and Scan, which look options up by name.
        m_options = options;
        QPointer<TSaneScanner> owner = m_owner;
        Answer([owner, options] {
            if (owner)
                emit owner->OptionsChanged(options);
        });
    }

    // Sets one option by name; false with the reason when the device refuses.
    bool Write(const QString &name, const QVariant &value, QString *error)
    {
        // o points into m_options and is used only before m_options is replaced below.
        const TScanOption *o = TSaneScanner::Find(m_options, name);
        if (!m_handle || !o) {
            *error = QStringLiteral("no such option");
            return false;
        }
        // Arrays (count above 1) are refused, since the word path below writes a single word.
        if (!o->active || !o->settable || o->count != 1) {
            *error = QStringLiteral("the option cannot be set now");
            return false;
        }
        SANE_Status status = SANE_STATUS_INVAL;
        SANE_Int info = 0;
        if (o->kind == TScanOption::String) {
            const SANE_Option_Descriptor *d = sane_get_option_descriptor(m_handle, o->index);
            // A buffer of the option's declared size; the text is cut to size - 1 bytes, so the
            // last byte stays zero.
            std::vector<char> buffer(size_t(std::max<int>(d ? d->size : 0, 1)), 0);
            const QByteArray text = value.toString().toUtf8();
            std::memcpy(buffer.data(), text.constData(), std::min<size_t>(size_t(text.size()), buffer.size() - 1));
            status = sane_control_option(m_handle, o->index, SANE_ACTION_SET_VALUE, buffer.data(), &info);
        } else if (o->kind == TScanOption::Button) {
            status = sane_control_option(m_handle, o->index, SANE_ACTION_SET_VALUE, nullptr, &info);
        } else {
            SANE_Word word = 0;
            if (o->kind == TScanOption::Bool)
                word = value.toBool() ? SANE_TRUE : SANE_FALSE;
            else if (o->kind == TScanOption::Int)
                word = SANE_Word(qRound(value.toDouble()));
            else
                word = SANE_FIX(value.toDouble());
            status = sane_control_option(m_handle, o->index, SANE_ACTION_SET_VALUE, &word, &info);
        }
        if (status != SANE_STATUS_GOOD) {
            *error = QString::fromUtf8(sane_strstatus(status));
            return false;
        }
        // Read again because setting one option can change other options' values, ranges or
        // activity.
        m_options = ReadOptions();
        return true;
    }

    void SetOption(const QString &name, const QVariant &value)
    {
        QString error;
        if (!Write(name, value, &error)) {
            QPointer<TSaneScanner> owner = m_owner;
            Answer([owner, name, error] {
                if (owner)
                    emit owner->OptionFailed(name, error);
            });
        }
        // The options are sent after every request, failed or not, so the owner always ends up
        // with the device's current values.
        SendOptions();
    }

    QRectF Area() const
    {
        // The corners come from the cached options, in the device's own units; a missing corner
        // gives a null rectangle.
        const TScanOption *l = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_TL_X));
        const TScanOption *t = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_TL_Y));
        const TScanOption *r = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_BR_X));
        const TScanOption *b = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_BR_Y));
        if (!l || !t || !r || !b)
            return QRectF();
        return QRectF(QPointF(l->value.toDouble(), t->value.toDouble()),
                      QPointF(r->value.toDouble(), b->value.toDouble()));
    }

    void Scan(bool preview)
    {
        QString error;
        QImage image;
        QRectF area;
        *m_cancel = false;
        if (!m_handle) {
            error = QStringLiteral("no scanner is open");
        } else {
            // A preview: the whole area at a low resolution, the user's values given back after.
            QList<QPair<QString, QVariant>> restore;
            if (preview) {
                const auto set = [&](const char *name, const QVariant &value) {
                    const TScanOption *o = TSaneScanner::Find(m_options, QString::fromLatin1(name));
                    if (!o || !o->active || !o->settable)
                        return;
                    const QVariant old = o->value;
                    QString ignored;
                    if (Write(o->name, value, &ignored))
                        restore.prepend({QString::fromLatin1(name), old});
                };
                // The top-left corner goes to the range minimum, or to 0 without a range; the
                // bottom-right corner goes to the range maximum and is left alone without one.
                for (const char *name : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y})
                    if (const TScanOption *o = TSaneScanner::Find(m_options, QString::fromLatin1(name)))
                        set(name, o->constraint == TScanOption::Range ? o->min : 0.0);
                for (const char *name : {SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y})
                    if (const TScanOption *o = TSaneScanner::Find(m_options, QString::fromLatin1(name)))
                        if (o->constraint == TScanOption::Range)
                            set(name, o->max);
                if (const TScanOption *o = TSaneScanner::Find(m_options, QStringLiteral(SANE_NAME_SCAN_RESOLUTION))) {
                    double low = o->value.toDouble();
                    // Example: a current 300 with a range minimum of 75 gives 75, and with a
                    // minimum of 25 gives 50. A word list takes its smallest value; any other
                    // constraint keeps the current value.
                    if (o->constraint == TScanOption::Range)
                        low = std::max(o->min, std::min(low, 50.0));
                    else if (o->constraint == TScanOption::WordList && !o->words.isEmpty())
                        low = *std::min_element(o->words.begin(), o->words.end());
                    set(SANE_NAME_SCAN_RESOLUTION, low);
                }
                set(SANE_NAME_PREVIEW, true);
            }
            // Read after the preview settings, so the area returned is the one actually scanned.
            area = Area();
            image = Acquire(&error);
            // The user's values go back whether the scan worked or not; failures here are ignored.
            for (const auto &[name, value] : restore) {
                QString ignored;
                Write(name, value, &ignored);
            }
        }
        QPointer<TSaneScanner> owner = m_owner;
        // On failure the image is null and error says why; the area is null when no scanner was
        // open.
        Answer([owner, image, preview, area, error] {
            if (owner)
                emit owner->Scanned(image, preview, area, error);
        });
    }

    // One page, all of its frames; a null image when cancelled or failed (error says why).
    QImage Acquire(QString *error)
    {
        QImage image;
        bool last = false;
        int frameNumber = 0;
        while (!last) {
            // Each frame needs its own sane_start; a three-pass scanner sends red, green and blue
            // as separate frames.
            SANE_Status status = sane_start(m_handle);
            if (status != SANE_STATUS_GOOD) {
                *error = QString::fromUtf8(sane_strstatus(status));
                sane_cancel(m_handle);
                return QImage();
            }
            SANE_Parameters p{};
            status = sane_get_parameters(m_handle, &p);
            // A good status with an empty line size still fails, and is reported as
            // SANE_STATUS_INVAL.
            if (status != SANE_STATUS_GOOD || p.bytes_per_line <= 0 || p.pixels_per_line <= 0) {
                *error = QString::fromUtf8(sane_strstatus(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status));
                sane_cancel(m_handle);
                return QImage();
            }
            QByteArray data;
            // p.lines is not positive when the height is unknown; in that case the buffer grows as
            // data arrives.
            if (p.lines > 0)
                data.reserve(qsizetype(p.lines) * p.bytes_per_line);
            std::vector<SANE_Byte> buffer(64 * 1024);
            for (;;) {
                // Checked between reads, so a cancel takes effect only after the read in progress
                // returns.
                if (*m_cancel) {
                    sane_cancel(m_handle);
                    *error = QString::fromUtf8(sane_strstatus(SANE_STATUS_CANCELLED));
                    return QImage();
                }
                SANE_Int length = 0;
                status = sane_read(m_handle, buffer.data(), SANE_Int(buffer.size()), &length);
                if (status == SANE_STATUS_EOF)
                    break;
                if (status != SANE_STATUS_GOOD) {
                    *error = QString::fromUtf8(sane_strstatus(status));
                    sane_cancel(m_handle);
                    return QImage();
                }
                data.append(reinterpret_cast<const char *>(buffer.data()), length);
            }
            // Lines are counted from the data that arrived, and a partial last line is dropped.
            // Example: 10,000 bytes at 3,000 bytes per line give 3 lines.
            const int lines = int(data.size() / p.bytes_per_line);
            if (lines <= 0) {
                *error = QStringLiteral("the scanner sent no image");
                sane_cancel(m_handle);
                return QImage();
            }
            // A frame of a different size starts a new black picture and drops the earlier frames;
            // frames of the same size build on one picture.
            if (image.isNull() || image.width() != p.pixels_per_line || image.height() != lines) {
                image = QImage(p.pixels_per_line, lines, QImage::Format_RGB32);
                image.fill(Qt::black);
            }
            AddFrame(image, p, data);
            // At most three frames are read, even if the scanner never marks one as the last.
            last = p.last_frame || ++frameNumber >= 3;
        }
        // Ends the page, so the device is ready for the next sane_start.
        sane_cancel(m_handle);
        return image;
    }

    // Puts one frame's samples into the 32-bit picture.
    static void AddFrame(QImage &image, const SANE_Parameters &p, const QByteArray &data)
    {
        const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
        const auto sample = [&](const uchar *line, int index) -> int {
            // 16-bit samples keep the high byte of a native-order word, so 0xABCD gives 0xAB.
            if (p.depth == 16) {
                quint16 v;
                std::memcpy(&v, line + 2 * index, 2);
                return v >> 8;
            }
            // For 1-bit samples, sample 10 is mask 0x20 of byte 1; a set bit is black (0) and a
            // clear bit is white (255).
            if (p.depth == 1)
                return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255; // 1 is black
            return line[index];
        };
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = bytes + qsizetype(y) * p.bytes_per_line;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                switch (p.format) {
                case SANE_FRAME_RGB:
                    out[x] = qRgb(sample(line, 3 * x), sample(line, 3 * x + 1), sample(line, 3 * x + 2));
                    break;
                // Single-colour frames replace one channel and keep the other two from earlier
                // frames.
                case SANE_FRAME_RED:
                    out[x] = qRgb(sample(line, x), qGreen(out[x]), qBlue(out[x]));
                    break;
                case SANE_FRAME_GREEN:
                    out[x] = qRgb(qRed(out[x]), sample(line, x), qBlue(out[x]));
                    break;
                case SANE_FRAME_BLUE:
                    out[x] = qRgb(qRed(out[x]), qGreen(out[x]), sample(line, x));
                    break;
                // Gray and any other format give the sample to all three channels.
                default: {
                    const int g = sample(line, x);
                    out[x] = qRgb(g, g, g);
                }
                }
            }
        }
    }

private:
    TSaneScanner *m_owner;
    // Owned by the TSaneScanner; Scan clears it, and CancelScan and the scanner's destructor set
    // it.
    std::atomic<bool> *m_cancel;
    bool m_initialised = false;
    SANE_Handle m_handle = nullptr;
    QList<TScanOption> m_options;
};

TSaneScanner::TSaneScanner(QObject *parent) : QObject(parent), m_cancel(new std::atomic<bool>(false))
{
    // The worker has no parent, as moveToThread requires, and the thread is never given one; the
    // destructor deletes both.
    m_worker = new TSaneWorker(this, m_cancel);
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("SaneWorker"));
    m_worker->moveToThread(thread);
    thread->start();
}

TSaneScanner::~TSaneScanner()
{
    *m_cancel = true;
    QThread *thread = m_worker->thread();
    // The worker closes the device and SANE on its own thread, after the requests queued
    // before; it never waits for this thread, so waiting for it here is safe.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread->quit();
    thread->wait();
    delete thread;
    // Deleted last, after the worker that polls it is gone and its thread has stopped.
    delete m_cancel;
}

void TSaneScanner::ListDevices()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->ListDevices(); }, Qt::QueuedConnection);
}

void TSaneScanner::Open(const QString &device)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, device] { w->Open(device); }, Qt::QueuedConnection);
}

void TSaneScanner::RequestOptions()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->SendOptions(); }, Qt::QueuedConnection);
}

void TSaneScanner::SetOption(const QString &name, const QVariant &value)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, name, value] { w->SetOption(name, value); },
                              Qt::QueuedConnection);
}

void TSaneScanner::Scan(bool preview)
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker, preview] { w->Scan(preview); }, Qt::QueuedConnection);
}

void TSaneScanner::CancelScan()
{
    *m_cancel = true;
}

void TSaneScanner::Close()
{
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->CloseDevice(); }, Qt::QueuedConnection);
}

QString TSaneScanner::FeederEmptyText()
{
    // The text SANE gives for SANE_STATUS_NO_DOCS, which is what an error from Acquire holds when
    // sane_start finds no documents.
    return QString::fromUtf8(sane_strstatus(SANE_STATUS_NO_DOCS));
}

const TScanOption *TSaneScanner::Find(const QList<TScanOption> &options, const QString &name)
{
    // A linear search by exact name, where the first match wins. The pointer points into the given
    // list and stays valid only until that list changes.
    for (const TScanOption &o : options) {
        if (o.name == name)
            return &o;
    }
    return nullptr;
}
