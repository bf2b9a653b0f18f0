/*
 * A qemu TCG plugin that counts the guest instructions executed between
 * given addresses: counting starts after an instruction at an "on" address
 * executes and stops before one at an "off" address does. Given a call
 * site's branch-and-link as "on" and the instruction after it as "off", it
 * counts the called function and all it calls, however it returns (a tail
 * call included), and nothing of its caller. Each on/off span is one "run".
 *
 *   qemu-arm -plugin ./libinsn_count.so,on=0x10a3c,off=0x10a40 -d plugin -D out.txt prog
 *
 * "on" and "off" may be given several times (several call sites); the
 * addresses are those of a binary that is not position-independent. At the
 * end it writes "runs N instructions M" through qemu's plugin log.
 */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <qemu-plugin.h>

QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;

enum { MAX_POINTS = 64, MAX_CPUS = 256 };

static uint64_t on_points[MAX_POINTS], off_points[MAX_POINTS];
static int on_count, off_count;

/* One guest thread is one vCPU in user mode: each keeps its own state, so a
 * thread that runs outside the span is not counted. */
static struct {
    int counting;
    uint64_t instructions;
    uint64_t runs;
} cpus[MAX_CPUS];

static int listed(const uint64_t *points, int count, uint64_t address)
{
    for (int i = 0; i < count; i++)
        if (points[i] == address)
            return 1;
    return 0;
}

static void count_one(unsigned int cpu, void *unused)
{
    (void)unused;
    if (cpus[cpu % MAX_CPUS].counting)
        cpus[cpu % MAX_CPUS].instructions++;
}

static void turn_on(unsigned int cpu, void *unused)
{
    (void)unused;
    cpus[cpu % MAX_CPUS].counting = 1;
    cpus[cpu % MAX_CPUS].runs++;
}

static void turn_off(unsigned int cpu, void *unused)
{
    (void)unused;
    cpus[cpu % MAX_CPUS].counting = 0;
}

/* Order within an instruction matters: an "off" instruction is not counted
 * (it is the caller's) and an "on" one is not either (the branch is too). */
static void translated(qemu_plugin_id_t id, struct qemu_plugin_tb *tb)
{
    (void)id;
    size_t n = qemu_plugin_tb_n_insns(tb);
    for (size_t i = 0; i < n; i++) {
        struct qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
        uint64_t address = qemu_plugin_insn_vaddr(insn);
        if (listed(off_points, off_count, address))
            qemu_plugin_register_vcpu_insn_exec_cb(insn, turn_off, QEMU_PLUGIN_CB_NO_REGS, NULL);
        else if (listed(on_points, on_count, address))
            qemu_plugin_register_vcpu_insn_exec_cb(insn, turn_on, QEMU_PLUGIN_CB_NO_REGS, NULL);
        else
            qemu_plugin_register_vcpu_insn_exec_cb(insn, count_one, QEMU_PLUGIN_CB_NO_REGS, NULL);
    }
}

static void finished(qemu_plugin_id_t id, void *unused)
{
    (void)id;
    (void)unused;
    uint64_t instructions = 0, runs = 0;
    for (int i = 0; i < MAX_CPUS; i++) {
        instructions += cpus[i].instructions;
        runs += cpus[i].runs;
    }
    char line[96];
    snprintf(line, sizeof line, "runs %" PRIu64 " instructions %" PRIu64 "\n", runs, instructions);
    qemu_plugin_outs(line);
}

QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                           int argc, char **argv)
{
    (void)info;
    for (int i = 0; i < argc; i++) {
        uint64_t *points = NULL;
        int *count = NULL;
        if (strncmp(argv[i], "on=", 3) == 0) {
            points = on_points;
            count = &on_count;
        } else if (strncmp(argv[i], "off=", 4) == 0) {
            points = off_points;
            count = &off_count;
        }
        if (points == NULL || *count == MAX_POINTS) {
            fprintf(stderr, "insn_count: cannot take '%s' (on=ADDRESS and off=ADDRESS, at most %d each)\n",
                    argv[i], MAX_POINTS);
            return -1;
        }
        points[(*count)++] = strtoull(strchr(argv[i], '=') + 1, NULL, 0);
    }
    if (on_count == 0 || off_count == 0) {
        fprintf(stderr, "insn_count: give at least one on=ADDRESS and one off=ADDRESS\n");
        return -1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, translated);
    qemu_plugin_register_atexit_cb(id, finished, NULL);
    return 0;
}
