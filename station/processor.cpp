#include "station/processor.h"

#include "common/peertext.h"
#include "foundation/logging.h"
#include "station/keyvaluepairs.h"

#include <QDebug>

namespace {

const QLatin1String kQaReport("action:qa_report;");
const QLatin1String kQaFinish("action:qa_finish;");
const QLatin1String kTerminalIdAck("action:terminal_id_ack;");
const QLatin1String kTerminalInfoAck("action:terminal_info_ack;");
const QLatin1String kAttenceReport("action:attence_report;");
const QLatin1String kAttenceFinish("action:attence_finish;");
const QLatin1String kShakeReport("action:shake_report;");
const QLatin1String kShakeFinish("action:shake_finish;");
const QLatin1String kData("data:");
const QLatin1String kDataError("data:error=");

enum QuestionType { SingleChoice = 0, Preempt = 1, Judge = 2, MultipleChoice = 3 };

// The payload after "data:" when the rest of the frame (after its prefix) starts with it.
bool takeData(const QString &frame, int prefixLength, QString *payload)
{
    if (!frame.midRef(prefixLength).startsWith(kData)) {
        payload->clear();
        return false;
    }
    *payload = frame.mid(prefixLength + kData.size());
    return true;
}

} // namespace

Processor::Processor(QObject *parent) : QObject(parent)
{
    mStateCodes = {
        {0x000, QStringLiteral("正常")},
        {0x001, QStringLiteral("休息日")},
        {0x002, QStringLiteral("课间休息时间")},
        {0x003, QStringLiteral("无白名单数据")},
        {0x004, QStringLiteral("正在课堂模式")},
        {0x005, QStringLiteral("获取不到白名单")},
        {0x006, QStringLiteral("白名单获取格式错误")},
        {0x007, QStringLiteral("正在获取系统时间")},
        {0x101, QStringLiteral("蓝牙错误")},
        {0x200, QStringLiteral("工厂模式中")},
        {0x301, QStringLiteral("学生考勤中")},
        {0x303, QStringLiteral("答题过程中")},
        {0x305, QStringLiteral("答题结束处理中")},
        {0x308, QStringLiteral("查询计步数据中")},
        {0x3A5, QStringLiteral("发送课表中")},
        {0x3A6, QStringLiteral("发送新增课程编码中")},
        {0x3A8, QStringLiteral("发送小红花中")},
        {0x3AA, QStringLiteral("发送留言中")},
        {0x3AB, QStringLiteral("发送上下课提醒")},
        {0x406, QStringLiteral("控制教师灯中")},
        {0x411, QStringLiteral("控制教师灯是否允许触摸")},
        {0x508, QStringLiteral("升级查询版本")},
        {0x510, QStringLiteral("升级确认中")},
        {0x512, QStringLiteral("升级状态监听中")},
        {0x570, QStringLiteral("升级2275中")},
        {0x583, QStringLiteral("升级2273中")},
        {0x590, QStringLiteral("升级3319中")},
        {0x613, QStringLiteral("校时中")},
        {0x714, QStringLiteral("收集小红花中")},
        {0x715, QStringLiteral("老师考勤中")},
        {0x800, QStringLiteral("控制教室智能灯开关中")},
        {0x801, QStringLiteral("获取教室智能灯开关状态中")},
        {0x802, QStringLiteral("升级教师智能灯开关中")},
        {0x803, QStringLiteral("主动上报教室灯开关状态信息中")},
        {0x900, QStringLiteral("控制智能门锁中")},
        {0x901, QStringLiteral("查询智能门锁状态中")},
        {0x902, QStringLiteral("获取智能门锁版本中")},
        {0x903, QStringLiteral("设置智能门锁状态属性中")},
        {0x904, QStringLiteral("主动上报智能门锁状态中")},
        {0x905, QStringLiteral("主动上报智能门锁电池电量中")},
    };
}

void Processor::arm(int type, int qid)
{
    mType = type;
    mQid = qid;
    mArmedTime.start();
}

void Processor::reset()
{
    mType = -1;
    mQid = -1;
}

QString Processor::stateMessage(const QString &code) const
{
    const auto found = mStateCodes.constFind(code.toInt());
    if (found != mStateCodes.constEnd())
        return found.value();
    return QStringLiteral("未知错误码: ") + code;
}

void Processor::process(const QString &frame)
{
    // Every report passes here, thousands a second in a full class: the debug lines are formatted
    // only when debug logging is on, and a line for each report only when the traffic is logged.
    const bool debug = Logging::isOn(QtDebugMsg);
    const bool wire = Logging::wireOn();
    if (wire)
        qDebug().noquote() << QStringLiteral("process: ") + peerText(frame);

    if (frame.startsWith(kQaReport)) {
        // Read in place: the answers of a whole class arrive within a second.
        const QStringRef rest = frame.midRef(kQaReport.size());
        if (!rest.startsWith(kData))
            return;
        const QStringRef payload = rest.mid(kData.size());
        if (payload.isEmpty()) {
            if (debug)
                qDebug() << "qa_report end";
            return;
        }
        processAnswer(payload);
    } else if (frame.startsWith(kQaFinish)) {
        finish(frame.mid(kQaFinish.size()), &Processor::qa_finish);
    } else if (frame.startsWith(kAttenceFinish)) {
        finish(frame.mid(kAttenceFinish.size()), &Processor::attence_finish);
    } else if (frame.startsWith(kShakeFinish)) {
        finish(frame.mid(kShakeFinish.size()), &Processor::shake_finish);
    } else if (frame.startsWith(kTerminalIdAck)) {
        QString payload;
        takeData(frame, kTerminalIdAck.size(), &payload);
        if (payload.isEmpty())
            return;
        QMap<QString, QString> pairs;
        parseKeyValuePairs(payload, pairs);
        Q_EMIT terminal_id(pairs.value(QStringLiteral("tid")));
    } else if (frame.startsWith(kTerminalInfoAck)) {
        QString payload;
        takeData(frame, kTerminalInfoAck.size(), &payload);
        Q_EMIT terminal_info(payload);
    } else if (frame.startsWith(kAttenceReport)) {
        QString payload;
        takeData(frame, kAttenceReport.size(), &payload);
        if (payload.isEmpty())
            return;
        QMap<QString, QString> pairs;
        parseKeyValuePairs(payload, pairs);
        const QString mac = pairs.value(QStringLiteral("mac"));
        if (wire)
            qDebug().noquote() << QStringLiteral("doAttence mac: ") + peerText(mac);
        Q_EMIT attence_report(mac);
    } else if (frame.startsWith(kShakeReport)) {
        QString payload;
        takeData(frame, kShakeReport.size(), &payload);
        if (payload.isEmpty())
            return;
        QMap<QString, QString> pairs;
        parseKeyValuePairs(payload, pairs);
        const QString mac = pairs.value(QStringLiteral("mac"));
        const QString result = pairs.value(QStringLiteral("result"), QStringLiteral("confirm"));
        if (wire)
            qDebug().noquote() << QStringLiteral("doShake mac: ") + peerText(mac) +
                                      QStringLiteral(" result: ") + peerText(result);
        if (!mac.isEmpty())
            Q_EMIT shake_report(mac, result);
    } else if (debug) {
        qDebug() << "unknown data";
    }
}

void Processor::finish(const QString &rest, void (Processor::*signal)(int, const QString &))
{
    if (rest.startsWith(kDataError))
        Q_EMIT(this->*signal)(1, stateMessage(rest.mid(kDataError.size())));
    else
        Q_EMIT(this->*signal)(0, QString());
}

void Processor::processAnswer(const QStringRef &payload)
{
    // Only these keys are read; each stays absent (its default) unless a pair gives it.
    QStringRef qid, type, sid, answ, vote;
    bool hasQid = false, hasType = false, hasSid = false;
    forEachKeyValuePair(payload, [&](const QStringRef &key, const QStringRef &value) {
        if (key == QLatin1String("qid")) {
            qid = value;
            hasQid = true;
        } else if (key == QLatin1String("type")) {
            type = value;
            hasType = true;
        } else if (key == QLatin1String("sid")) {
            sid = value;
            hasSid = true;
        } else if (key == QLatin1String("answ")) {
            answ = value;
        } else if (key == QLatin1String("vote")) {
            vote = value;
        }
    });

    const bool debug = Logging::isOn(QtDebugMsg);
    if (mType == -1) {
        if (debug)
            qDebug() << "ignore process while state is None";
        return;
    }
    const int time = int(mArmedTime.elapsed());
    // Decimal; unreadable text counts as 0.
    const int reportType = hasType ? type.toInt() : -1;
    if (reportType != mType) {
        if (debug)
            qDebug().noquote()
                << QStringLiteral("ignore process while state is not matched, cur state: %1 recv state: %2")
                       .arg(mType)
                       .arg(reportType);
        return;
    }
    const int reportQid = hasQid ? qid.toInt() : -1;
    if (reportQid != mQid) {
        if (debug)
            qDebug().noquote() << QStringLiteral(
                                      "ignore process while qid is not matched, cur qid: %1 recv qid: %2")
                                      .arg(mQid)
                                      .arg(reportQid);
        return;
    }
    const QString card = hasSid ? sid.toString() : QStringLiteral("0");
    switch (mType) {
    case SingleChoice:
    case MultipleChoice:
        Q_EMIT answered_one(card, answ.toString(), time);
        break;
    case Preempt:
        Q_EMIT preempted_one(card, time);
        break;
    case Judge:
        Q_EMIT decisioned_one(card, vote.toString(), time);
        break;
    default:
        break;
    }
}
