#pragma once

// The hidden hub with both phone servers on loopback, and the phone's commands sent to it over
// HTTP, for the tests of the windows the phone drives.
#include "foundation/student.h"
#include "foundation/studentdata.h"
#include "loopback.h"
#include "rawhttpclient.h"
#include "remote/mainwindow.h"
#include "remote/phonewindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUrl>

#include <memory>
#include <tuple>

namespace hubkit {

// A hub on loopback, returned once its command server answers; `discoveryPort`, where given, is
// told the port its discovery server answers on.
inline std::unique_ptr<MainWindow> makeHub(quint16 *discoveryPort = nullptr)
{
    MainWindow::Endpoints endpoints;
    endpoints.discoveryAddress = QHostAddress::LocalHost;
    endpoints.discoveryPort = freeUdpPort();
    if (discoveryPort)
        *discoveryPort = endpoints.discoveryPort;
    endpoints.commandAddress = QHostAddress::LocalHost;
    const quint16 first = freeTcpPort();
    endpoints.firstCommandPort = first;
    endpoints.lastCommandPort = quint16(qMin(65535, first + 40));
    auto hub = std::make_unique<MainWindow>(FeatureServices::ofProgram(), endpoints);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (hub->httpPort() >= first) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, quint16(hub->httpPort()));
            if (probe.waitForConnected(1000))
                break;
        }
    }
    return hub;
}

using PhoneRequest::pct;

// One phone command: "/route?query" is a GET, "POST /route body" a form POST.
inline QByteArray request(const QString &command)
{
    if (command.startsWith(QLatin1String("POST "))) {
        const int space = command.indexOf(QLatin1Char(' '), 5);
        const QByteArray target = command.mid(5, space < 0 ? -1 : space - 5).toUtf8();
        const QByteArray body = space < 0 ? QByteArray() : command.mid(space + 1).toUtf8();
        return PhoneRequest::form(target, body);
    }
    return PhoneRequest::get(command.toUtf8());
}

// Sends the command and waits until everything it posted to the GUI thread has run: a relayed
// login, sent last, arrives after it (also when a slot waits in an event loop of its own, which
// ends before the outer wait can).
inline bool send(MainWindow &hub, const QString &command)
{
    const quint16 port = quint16(hub.httpPort());
    if (RawHttpClient::exchange(port, request(command)).isEmpty())
        return false;
    QSignalSpy marker(&hub, &MainWindow::user_login);
    if (RawHttpClient::exchange(port,
                                request(QStringLiteral("POST /user_login userName=marker&userPasswd=x")))
            .isEmpty())
        return false;
    return marker.wait(15000) || !marker.isEmpty();
}

// Four students, ids 1 to 4.
inline void setRoster()
{
    QList<Student> list;
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                            QStringLiteral("赵六")};
    for (int i = 0; i < names.size(); ++i) {
        Student s;
        s.sid = i + 1;
        s.empName = names.at(i);
        list << s;
    }
    StudentData::instance()->setStudents(list);
}

// The phone's results of one question: answers by student id, times in whole seconds.
inline QString iqaResult(const QString &questionType, const QString &rightAnswer,
                         const QList<QPair<int, QString>> &answers, const QString &showType,
                         const QString &showList = QString())
{
    QString info = QStringLiteral("[");
    for (int i = 0; i < answers.size(); ++i) {
        if (i)
            info += QLatin1Char(',');
        info += QStringLiteral(R"({"sid":%1,"status":0,"answerTime":%2,"answer":"%3"})")
                    .arg(answers.at(i).first)
                    .arg(3 + i)
                    .arg(answers.at(i).second);
    }
    info += QLatin1Char(']');
    return QStringLiteral("POST /iqa_result uploadTime=&rightAnswer=") + pct(rightAnswer) +
           QStringLiteral("&studentAnswerInfo=") + pct(info) + QStringLiteral("&question_type=") +
           pct(questionType) + QStringLiteral("&show_type=") + pct(showType) + QStringLiteral("&show_list=") +
           pct(showList);
}

// The phone's team scores: name, total and current score per team, ids counted from firstId.
inline QString groupInfo(const QList<std::tuple<QString, int, int>> &teams, int firstId = 1)
{
    QString json = QStringLiteral("[");
    for (int i = 0; i < teams.size(); ++i) {
        if (i)
            json += QLatin1Char(',');
        json +=
            QStringLiteral(
                R"({"teamId":%1,"rank":%1,"teamName":"%2","totalScore":%3,"currentScore":%4,"hasCompleted":false})")
                .arg(firstId + i)
                .arg(std::get<0>(teams.at(i)))
                .arg(std::get<1>(teams.at(i)))
                .arg(std::get<2>(teams.at(i)));
    }
    json += QLatin1Char(']');
    return QStringLiteral("POST /group_info type=manual&teamInfos=") + pct(json);
}

} // namespace hubkit
