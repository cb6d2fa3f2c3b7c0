#pragma once

// A test's own program folder: ORVALEK_HOME set to a temporary folder for the object's life,
// then put back as it was (unset when it was unset).
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class TPastaProgramaTeste
{
public:
    TPastaProgramaTeste()
        : antes_(qgetenv("ORVALEK_HOME")), tinha_(qEnvironmentVariableIsSet("ORVALEK_HOME"))
    {
        EXPECT_TRUE(pasta_.isValid());
        qputenv("ORVALEK_HOME", pasta_.path().toUtf8());
    }

    ~TPastaProgramaTeste()
    {
        if (tinha_)
            qputenv("ORVALEK_HOME", antes_);
        else
            qunsetenv("ORVALEK_HOME");
    }

    TPastaProgramaTeste(const TPastaProgramaTeste &) = delete;
    TPastaProgramaTeste &operator=(const TPastaProgramaTeste &) = delete;

    QString Caminho() const { return pasta_.path(); }
    QString Arquivo(const QString &nome) const { return pasta_.filePath(nome); }

private:
    QByteArray antes_;
    bool tinha_;
    QTemporaryDir pasta_;
};
