// End to end: finding a name anywhere in the scanned tree and opening it in the table.

import { mkdirSync, writeFileSync } from 'node:fs'
import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, Page } from 'playwright-core'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { launchBrowser, newPage, startServer, type OvelleServer, scanFixtureDisk } from './harness'

let server: OvelleServer
let browser: Browser
let page: Page
let fixture: string

beforeAll(async () => {
  fixture = await mkdtemp(path.join(tmpdir(), 'ovelle-search-'))
  const files: Record<string, number> = {
    'media/images/old/Disk.ISO': 9000,
    'media/images/notes.txt': 100,
    'media/big.bin': 50000,
    'docs/a.txt': 3000,
  }
  for (const [relative, length] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(fixture, relative)), { recursive: true })
    writeFileSync(path.join(fixture, relative), Buffer.alloc(length, 'x'))
  }
  server = await startServer()
  browser = await launchBrowser()
  page = await newPage(browser)
  await scanFixtureDisk(page, server.url, fixture)
})

afterAll(async () => {
  await browser?.close()
  await server?.stop()
  await rm(fixture, { recursive: true, force: true })
})

/** Saves a screenshot when OVELLE_SHOTS names a folder, to look at the page by eye. */
async function shot(name: string) {
  if (process.env.OVELLE_SHOTS) await page.screenshot({ path: path.join(process.env.OVELLE_SHOTS, name) })
}

it('finds a file three folders deep and selects it in the table', async () => {
  const box = page.getByRole('searchbox', { name: 'Search names' })
  await box.fill('*.iso')
  await box.press('Enter')
  const results = page.getByRole('region', { name: 'Search results' })
  const item = results.getByRole('button', { name: /Disk\.ISO/ })
  await item.waitFor()
  expect(await results.getByRole('status').textContent()).toBe('1 match')
  expect(await item.textContent()).toContain(path.join(fixture, 'media/images/old/Disk.ISO'))
  await shot('search-results.png')

  await item.click()
  await expect.poll(() => results.count()).toBe(0)
  const found = page.getByRole('row', { name: 'Disk.ISO', exact: true })
  await expect.poll(() => found.getAttribute('aria-selected')).toBe('true')
  for (const folder of ['media', 'images', 'old'])
    expect(await page.getByRole('row', { name: folder, exact: true }).getAttribute('aria-expanded')).toBe('true')
  await shot('search-picked.png')
})

it('searches below the selected folder, says when nothing matches, and closes on Escape', async () => {
  await page.getByRole('row', { name: 'docs', exact: true }).click()
  const box = page.getByRole('searchbox', { name: 'Search names' })
  await box.fill('iso')
  await box.press('Enter')
  const results = page.getByRole('region', { name: 'Search results' })
  await results.getByText('No matches').waitFor()
  expect(await results.textContent()).toContain(`below ${path.join(fixture, 'docs')}`)
  await box.press('Escape')
  await expect.poll(() => results.count()).toBe(0)
})
