#include "app/RegistroSubsistemas.h"
#include "platform/rtl/Alocador.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "shell/FormPrincipal.h"
#include "shell/Inicializacao.h"

#include <QApplication>
#include <QPointer>
#include <clocale>
#include <memory>

int main(int argc, char **argv)
{
    ConfiguraAlocadorPrograma();
    TApplicationHost app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalek"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalek"));
    setlocale(LC_NUMERIC, "C");

    RegistraSubsistemas();

    // Qt's own options are consumed by QApplication; any other argument selects the external
    // database alias.
    const QStringList argumentos = app.arguments().mid(1);

    // Owns the main data module and the shared data modules; the main form goes first.
    auto modulos = std::make_unique<QObject>();
    // The main form is the application's: it ends the program when it closes and is deleted
    // with the other forms.
    QPointer<TFormPrincipal> principal;
    try {
        TPassosPrograma passos;
        passos.CriaFormPrincipal = [&principal]() -> QWidget * {
            principal = CreateForm<TFormPrincipal>();
            Application().SetMainForm(principal);
            return principal.data();
        };
        if (!IniciaPrograma(argumentos, passos, modulos.get()))
            return 0;
    } catch (...) {
        Application().HandleException(nullptr);
        return 1;
    }

    int resultado = 0;
    if (!Application().Terminated())
        resultado = app.exec();

    // Shut-down: the session row goes, then the main form and the data modules, the main data
    // module (which disconnects the database) last.
    try {
        EncerraSessao();
    } catch (...) {
        // The database may be gone already; the next login offers to take the session over.
    }
    delete principal.data();
    const QObjectList filhos = modulos->children();
    for (qsizetype i = filhos.size() - 1; i >= 0; --i)
        delete filhos[i];
    return resultado;
}
