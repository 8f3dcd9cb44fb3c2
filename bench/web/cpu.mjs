// The CPU time of a process and all its descendants, from /proc (what the
// browser benches count: chromium's every process).
import { readFileSync, readdirSync } from "node:fs";
import { execFileSync } from "node:child_process";

const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim()) || 100;

// CPU seconds of a process and all its descendants.
export function treeCpu(root) {
  const children = new Map();
  const cpu = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total += cpu.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}
