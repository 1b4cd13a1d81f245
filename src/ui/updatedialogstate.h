#pragma once

#include "core/update/appupdater.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// The state of the update dialog: the stage of the check and the
// installation, the offered update, the download's progress, and what the
// dialog shows and offers in each stage. Results that arrive after the
// dialog (and with it this object) has gone change nothing; an installation
// goes on without it.
class UpdateDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The opener's values; set before check(). Empty texts are absent.
    Q_PROPERTY(QString endpoint READ endpoint WRITE setEndpoint NOTIFY openerChanged)
    Q_PROPERTY(QString siteUrl READ siteUrl WRITE setSiteUrl NOTIFY openerChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY openerChanged)
    Q_PROPERTY(bool required READ required WRITE setRequired NOTIFY openerChanged)

    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(QString stageName READ stageName NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString currentVersionText READ currentVersionText CONSTANT)
    Q_PROPERTY(QString captionText READ captionText CONSTANT)
    Q_PROPERTY(QString noUpdateMessage READ noUpdateMessage CONSTANT)
    Q_PROPERTY(QString errorMessage READ errorMessage CONSTANT)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(bool showsNotes READ showsNotes NOTIFY changed)
    Q_PROPERTY(qint64 received READ received NOTIFY progressChanged)
    // The installer's size, -1 while the server has not told it.
    Q_PROPERTY(qint64 total READ totalOrNone NOTIFY progressChanged)
    // received / total in 0..1, or -1 for an indeterminate bar.
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(bool showsSiteButton READ showsSiteButton NOTIFY changed)
    Q_PROPERTY(bool showsInstallButton READ showsInstallButton NOTIFY changed)

public:
    enum Stage { Checking, None, Ready, Installing, Error };
    Q_ENUM(Stage)

    // The fixed texts of the dialog.
    static const QString caption;
    static const QString checkingTitle;
    static const QString noUpdateText;
    static const QString errorText;
    static const QString progressTail;
    static QString captionText() { return caption; }
    static QString noUpdateMessage() { return noUpdateText; }
    static QString errorMessage() { return errorText; }

    explicit UpdateDialogState(QObject *parent = nullptr);

    QString endpoint() const { return endpoint_; }
    void setEndpoint(const QString &endpoint);
    QString siteUrl() const { return siteUrl_; }
    void setSiteUrl(const QString &url);
    QString title() const { return title_; }
    void setTitle(const QString &title);
    bool required() const { return required_; }
    void setRequired(bool required);

    Stage stage() const { return stage_; }
    // "Stage." and the value name, lower case: "Stage.checking".
    static QString toString(Stage stage);
    QString stageName() const { return toString(stage_); }
    const std::optional<UpdateInfo> &info() const { return info_; }
    QString heading() const;
    static QString currentVersionText();
    QString version() const { return info_ ? info_->version : QString(); }
    QString notes() const { return info_ && info_->notes ? *info_->notes : QString(); }
    bool showsNotes() const;
    qint64 received() const { return received_; }
    std::optional<qint64> total() const { return total_; }
    qint64 totalOrNone() const { return total_.value_or(-1); }
    double fraction() const;
    QString progressText() const;
    bool canClose() const;
    bool showsSiteButton() const;
    bool showsInstallButton() const { return stage_ == Ready; }

    // The byte count in MiB with one decimal and " MB".
    static QString mb(qint64 bytes);

    // Checks the feed, once; without a feed address the stage is none at once.
    Q_INVOKABLE void check();
    // Downloads, verifies and starts the offered installer (only when ready).
    Q_INVOKABLE void install();
    // Opens the site's download page in the browser; the dialog stays.
    Q_INVOKABLE void openSite();

signals:
    void openerChanged();
    void changed();
    void progressChanged();

private:
    static QCoro::Task<> runCheck(QPointer<UpdateDialogState> state, QString endpoint);
    static QCoro::Task<> runInstall(QPointer<UpdateDialogState> state, UpdateInfo info);
    void setStage(Stage stage);

    QString endpoint_, siteUrl_, title_;
    bool required_ = false;
    bool checked_ = false;
    Stage stage_ = Checking;
    std::optional<UpdateInfo> info_;
    qint64 received_ = 0;
    std::optional<qint64> total_;
};

} // namespace velmora
