// qemu-insns: a TCG plugin for qemu-user that counts the guest instructions
// a program executes, for bench/insn.sh.  Each instruction adds one to a
// counter as it executes (an inline add that qemu compiles into the
// translated code), so the count is exact and nothing is written while the
// program runs: some 40 times faster than counting the lines that
// -singlestep -d exec,nochain logs, with the same count under -singlestep.
// At the program's exit the count is written to the file given as out=FILE:
//
//   c++ -std=c++20 -O2 -shared -fPIC bench/qemu-insns.cpp -o qemu-insns.so
//   qemu-aarch64 -singlestep -plugin ./qemu-insns.so,out=count.txt PROGRAM
//
// Debian's qemu ships no header for its plugins, so the few declarations
// used are written out here, as version 1 of the plugin interface has them,
// the version of Debian 12's QEMU 7.2; qemu resolves them when it loads the
// plugin.  A later QEMU that no longer takes version 1 refuses the plugin,
// and bench/insn.sh shows what it says.

#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {
using qemu_plugin_id_t = std::uint64_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
using tb_trans_cb = void (*)(qemu_plugin_id_t, qemu_plugin_tb *);
using atexit_cb = void (*)(qemu_plugin_id_t, void *);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t, tb_trans_cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t, atexit_cb, void *);
std::size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb *);
qemu_plugin_insn *qemu_plugin_tb_get_insn(const qemu_plugin_tb *, std::size_t);
void qemu_plugin_register_vcpu_insn_exec_inline(qemu_plugin_insn *,
                                                qemu_plugin_op, void *,
                                                std::uint64_t);

__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int
qemu_plugin_install(qemu_plugin_id_t, const void *, int, char **);
}

const int qemu_plugin_version = 1;

namespace
{

// One counter, for the one thread of the programs counted.
std::uint64_t executed;
char out[4096];

void translated(qemu_plugin_id_t, qemu_plugin_tb *tb)
{
	for (std::size_t i = 0, n = qemu_plugin_tb_n_insns(tb); i < n; i++)
		qemu_plugin_register_vcpu_insn_exec_inline(
		    qemu_plugin_tb_get_insn(tb, i), QEMU_PLUGIN_INLINE_ADD_U64,
		    &executed, 1);
}

void ended(qemu_plugin_id_t, void *)
{
	if (std::FILE *f = std::fopen(out, "w")) {
		std::fprintf(f, "%llu\n",
		             static_cast<unsigned long long>(executed));
		std::fclose(f);
	}
}

} // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const void *, int argc,
                        char **argv)
{
	for (int i = 0; i < argc; i++)
		if (std::strncmp(argv[i], "out=", 4) == 0)
			std::snprintf(out, sizeof out, "%s", argv[i] + 4);
	if (out[0] == '\0') {
		std::fputs("qemu-insns: say out=FILE\n", stderr);
		return -1;
	}
	qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
	qemu_plugin_register_atexit_cb(id, ended, nullptr);
	return 0;
}
