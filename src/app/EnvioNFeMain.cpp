// orvalek-nfe: the NF-e sender the billing screens start after billing. Its command line is the
// one every companion program gets (ArgumentosModulo): the alias of the data source, the
// company, the user's code and login; the connection data — the password too — are read from
// that alias's section of aliases.ini in the program folder, never from the command line.
#include "app/RegistroSubsistemas.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "invoicing/nfe/FormEnvioNFe.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/AliasSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "shell/ConexaoDados.h"
#include "shell/DMComp.h"

#include <QApplication>
#include <QPointer>
#include <clocale>

int main(int argc, char **argv)
{
    TApplicationHost app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalek-nfe"));
    QApplication::setApplicationDisplayName(QStringLiteral("Envio de NF-e"));
    setlocale(LC_NUMERIC, "C");
    RegistraSubsistemas();
    DefineFormatosPrograma();

    // Qt's own options are consumed by QApplication.
    const QStringList argumentos = app.arguments().mid(1);
    bool empresaOk = false;
    const int empresa = argumentos.value(1).toInt(&empresaOk);
    if (argumentos.size() < 2 || argumentos.first().isEmpty() || !empresaOk || empresa <= 0) {
        MostraMensagem(QStringLiteral("O envio de NF-e é iniciado pelo sistema após o "
                                      "faturamento (alias da base de dados, empresa, usuário)."),
                       MENS_ADVERTENCIA);
        return 2;
    }

    QPointer<TFormEnvioNFe> form;
    try {
        const QString alias = argumentos.first();
        DefineAliasBanco(alias);
        const TAliasSettings fonte = TAliasSettings::Read(alias);
        TDatabase &banco = dbvux();
        banco.SetParams(TDatabaseParams{fonte.Database, fonte.Servername, fonte.UID, fonte.Password,
                                        fonte.Port});
        banco.SetLockTimeout(fonte.LockTimeout * 1000);
        banco.Open();
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"), empresa))
            throw Exception(QStringLiteral("Empresa não encontrada: ") + QString::number(empresa));
        DefineEmpresaSessao(empresa);
        Sessao.CodigoUsuario = argumentos.value(2).toInt();
        Sessao.Login = argumentos.value(3);

        form = CreateForm<TFormEnvioNFe>();
        Application().SetMainForm(form);
        form->Show();
    } catch (...) {
        Application().HandleException(nullptr);
        return 1;
    }
    const int resultado = app.exec();
    delete form.data();
    return resultado;
}
