// End to end: deleting a snapshot from the settings panel.

import { existsSync, readdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { expect, it } from 'vitest'
import { newPage, recordCommands, snapshotFolder, useSession } from './harness'

const session = useSession()

it('deletes the selected snapshot only once the deletion is confirmed', async () => {
  // The catalogue reads snapshots by their names alone.
  const kept = 'h_202602051507_200'
  const deleted = 'R_202501051507_100'
  for (const stem of [kept, deleted]) writeFileSync(path.join(snapshotFolder(session.server), `${stem}.db`), '')

  const page = await newPage(session.browser)
  const sent = recordCommands(page)
  await page.goto(session.server.url)
  await page.getByRole('button', { name: 'Open settings' }).click()
  const panel = page.getByRole('dialog', { name: 'Settings' })
  await panel.getByRole('checkbox', { name: `Select snapshot ${deleted}` }).click()

  const deleteSelected = panel.getByRole('button', { name: 'Delete Selected' })
  const confirmation = page.getByRole('alertdialog', { name: 'Delete Snapshot?' })
  const sentBeforeCancel = sent.length
  await deleteSelected.click()
  await confirmation.getByRole('button', { name: 'Cancel' }).click()
  await confirmation.waitFor({ state: 'detached' })
  expect(existsSync(path.join(snapshotFolder(session.server), `${deleted}.db`))).toBe(true)

  await deleteSelected.click()
  await confirmation.getByRole('button', { name: 'Delete', exact: true }).click()
  await panel.getByRole('checkbox', { name: `Select snapshot ${deleted}` }).waitFor({ state: 'detached' })

  // Request events may trail the answers the page already drew.
  const sentSinceCancel = () => sent.slice(sentBeforeCancel).filter(([command]) => command !== 'forecast_path')
  await expect.poll(() => sentSinceCancel().length).toBeGreaterThanOrEqual(3)
  // Everything sent since Cancel: the cancelled confirmation sent nothing at all. The catalogue
  // is asked as ever; list_snapshots then gives its stems and roots. The home page's disk rows
  // may then ask for their forecasts, which read and change nothing: left out.
  expect(sentSinceCancel()).toEqual([
    ['delete_snapshot_file', { selectedRowFileName: deleted }],
    ['get_local_snapshot_files', {}],
    ['list_snapshots', {}],
  ])
  expect(readdirSync(snapshotFolder(session.server))).toEqual([`${kept}.db`])
  await expect(deleteSelected.isDisabled()).resolves.toBe(true)
  await expect(panel.getByRole('checkbox', { name: `Select snapshot ${kept}` }).isChecked()).resolves.toBe(false)
})
