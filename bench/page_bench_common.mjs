// What the page benchmarks share: the server, the browser, processor time and timing helpers.
import { spawn } from 'node:child_process'
import { readdirSync, readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import path from 'node:path'
import { createInterface } from 'node:readline'

export const repoRoot = path.resolve(import.meta.dirname, '..')
// playwright-core is installed for the end-to-end tests.
const { chromium } = createRequire(path.join(repoRoot, 'e2e', 'package.json'))('playwright-core')

/** The binaries to compare: each --bin given, else OVELLE_BIN, else the build at the root. */
export function binaries(given) {
  if (given && given.length > 0) return given.map((bin) => path.resolve(bin))
  return [process.env.OVELLE_BIN ?? path.join(repoRoot, 'build', 'ovelle')]
}

export function startServer(ovelle, dataHome) {
  const child = spawn(ovelle, ['--serve', '--port', '0'], {
    env: { ...process.env, XDG_DATA_HOME: dataHome },
    stdio: ['ignore', 'pipe', 'inherit'],
  })
  return new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', (url) => resolve({ url: url.trim(), child }))
    child.once('exit', (code) => reject(new Error(`ovelle --serve exited (${code}) before printing its address`)))
  })
}

export function stopServer(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve()
  return new Promise((resolve) => {
    child.once('exit', resolve)
    child.kill('SIGTERM')
  })
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run'],
  })
}

// The machine is shared: processor time spent by the server and by Chromium tells what a step
// costs whatever else runs beside it. Ticks from /proc, 100 a second.
export function processorMs(serverPid) {
  const stats = []
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue
    try {
      const fields = readFileSync(`/proc/${name}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')
      stats.push({ pid: Number(name), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) })
    } catch {
      // The process ended while the list was read.
    }
  }
  // Chromium's processes descend from this one, as the server does.
  const family = new Set([process.pid])
  for (let grown = true; grown; ) {
    grown = false
    for (const stat of stats) if (family.has(stat.ppid) && !family.has(stat.pid)) family.add(stat.pid), (grown = true)
  }
  const ms = (pick) => stats.filter(pick).reduce((sum, stat) => sum + stat.ticks, 0) * 10
  return {
    server: ms((stat) => stat.pid === serverPid),
    browser: ms((stat) => family.has(stat.pid) && stat.pid !== serverPid && stat.pid !== process.pid),
  }
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

/** Scans a folder from the home page, optionally saving or comparing, and waits for the explorer. */
export async function scanFolder(page, folder, { save = false, compare = false } = {}) {
  if ((await page.getByRole('button', { name: 'Back to home' }).count()) > 0) {
    await page.getByRole('button', { name: 'Back to home' }).click()
  }
  await page.getByRole('tab', { name: 'Custom Path' }).click()
  await page.getByPlaceholder('Enter custom path...').fill(folder)
  const tick = async (name, wanted) => {
    const box = page.getByRole('checkbox', { name })
    if ((await box.getAttribute('aria-checked')) !== String(wanted)) await box.click()
  }
  await tick('Save Snapshot', save)
  if (compare) await tick('Compare Snapshots', true)
  await page.getByRole('button', { name: 'Scan' }).click()
  await page.getByRole('button', { name: 'Back to home' }).waitFor({ timeout: 900_000 })
}
