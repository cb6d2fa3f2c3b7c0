#pragma once

// The report viewer as a test sees it: a Java and a viewer of nothing in a temporary folder,
// named in a registry file of the test's own, the reports the test names installed for it, and
// the program starter replaced by one that only records what it is asked to start. Everything is
// put back when the object goes.
#include "platform/system/Paths.h"
#include "platform/system/Processes.h"
#include "platform/system/Registry.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// Reports installed for the viewer while the object lives: "<name>.jasper" in the program
// folder's "relatorios", the program folder one of the object's own unless the test set
// ORVALEK_HOME. A report neither installed nor drawn by the program never reaches the viewer.
class TRelatoriosInstaladosTeste
{
public:
    explicit TRelatoriosInstaladosTeste(const QStringList &relatorios)
    {
        if (relatorios.isEmpty())
            return;
        if (qEnvironmentVariable("ORVALEK_HOME").trimmed().isEmpty()) {
            qputenv("ORVALEK_HOME", pasta_.filePath(QStringLiteral("programa")).toUtf8());
            definiuPasta_ = true;
        }
        const QDir pasta(ProgramFile(QStringLiteral("relatorios")));
        pasta.mkpath(QStringLiteral("."));
        for (const QString &relatorio : relatorios) {
            QFile arquivo(pasta.filePath(relatorio + QStringLiteral(".jasper")));
            if (!arquivo.exists() && arquivo.open(QIODevice::WriteOnly))
                instalados_ << arquivo.fileName();
        }
    }
    ~TRelatoriosInstaladosTeste()
    {
        for (const QString &arquivo : instalados_)
            QFile::remove(arquivo);
        if (definiuPasta_)
            qunsetenv("ORVALEK_HOME");
    }
    TRelatoriosInstaladosTeste(const TRelatoriosInstaladosTeste &) = delete;
    TRelatoriosInstaladosTeste &operator=(const TRelatoriosInstaladosTeste &) = delete;

private:
    QTemporaryDir pasta_;
    QStringList instalados_;
    bool definiuPasta_ = false;
};

class TVisualizadorTeste
{
public:
    // `relatorios`: the reports installed for the viewer (TRelatoriosInstaladosTeste).
    explicit TVisualizadorTeste(const QStringList &relatorios = {}) : instalados_(relatorios)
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
    TRelatoriosInstaladosTeste instalados_;
    QTemporaryDir pasta_;
    TProgramStarter anterior_;
};
