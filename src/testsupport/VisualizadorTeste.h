#pragma once

// The report viewer as a test sees it: a Java and a viewer of nothing in a temporary folder,
// named in a registry file of the test's own, and the program starter replaced by one that only
// records what it is asked to start. Everything is put back when the object goes.
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

class TVisualizadorTeste
{
public:
    TVisualizadorTeste()
    {
        TRegistry::SetStoreFileName(pasta_.filePath(QStringLiteral("registro.ini")));
        anterior_ =
            SetProgramStarter([this](const QString &p, const QStringList &a, const QString &) {
                Iniciados << (QStringList{p} + a);
                return true;
            });
        for (const char *nome : {"java", "jasperviewer.jar"}) {
            QFile arquivo(pasta_.filePath(QString::fromLatin1(nome)));
            if (arquivo.open(QIODevice::WriteOnly))
                arquivo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        TRegistry r;
        r.OpenKey(QStringLiteral("\\Software\\Orvalek\\Relatorios"), true);
        r.WriteString(QStringLiteral("Java"), pasta_.filePath(QStringLiteral("java")));
        r.WriteString(QStringLiteral("Visualizador"),
                      pasta_.filePath(QStringLiteral("jasperviewer.jar")));
    }
    ~TVisualizadorTeste()
    {
        SetProgramStarter(anterior_);
        TRegistry::SetStoreFileName(QString());
    }
    TVisualizadorTeste(const TVisualizadorTeste &) = delete;
    TVisualizadorTeste &operator=(const TVisualizadorTeste &) = delete;

    // Program and arguments of every start asked, in order.
    QList<QStringList> Iniciados;

private:
    QTemporaryDir pasta_;
    TProgramStarter anterior_;
};
