#pragma once

#include <QString>

// The writes of a visit's comment thread and of the visit's removal, each in its own
// transaction of the main connection. A comment keeps its key for life: answering writes the
// answer into the same row, and only while the comment is still unanswered, so two sellers
// answering one comment at once store one answer and the other is refused.
namespace ComentariosVisita {

// A new comment of `autor` on the visit (server time, both flags "N"); its key.
int Inclui(int visita, int autor, const QString &texto);

// The answer of `usuario` to comment `comentario`: `vc_c_lido` "S", `vc_r_usuparcod`,
// `vc_r_data` (server time) and the text. A comment answered already (also by another station
// a moment before) raises "Este comentário já foi respondido." and nothing is written.
void Responde(int comentario, int usuario, const QString &texto);

// Deletes comment `comentario` of `autor`; one of another author is refused
// ("Somente o autor pode excluir este comentário.") and kept.
void Exclui(int comentario, int autor);

// Deletes the visit with all its comments (a client whose last visit it was has the reference
// cleared by the database); nothing is deleted on a failure, which passes to the caller.
void ExcluiVisita(int visita);

} // namespace ComentariosVisita
